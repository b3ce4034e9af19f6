// The SDL2 presenters: a letterboxed window with input, and an offscreen
// software renderer for screenshots without a display.
#include "platform/present/sdl_presenter.h"

#include <SDL.h>

#include <iostream>
#include <string_view>

#include "platform/present/gamepads.h"
#include "platform/present/painter.h"
#include "platform/present/sdl_libraries.h"
#include "platform/present/window_identity.h"

namespace engine {
namespace {

log_fn or_stderr(log_fn log) {
  if (log) return log;
  return [](const std::string& line) { std::cerr << line << '\n'; };
}

bool save_png(SDL_Surface* surface, const std::string& path, std::string& error) {
  const image_library* img = image_lib(&error);
  if (!img) return false;
  if (img->IMG_SavePNG(surface, path.c_str()) != 0) {
    error = "cannot write " + path + ": " + IMG_GetError();
    return false;
  }
  return true;
}

// Both presenters draw with a painter; counts_of reads its caches.
class sdl_presenter : public presenter {
 public:
  virtual const painter& paint_state() const = 0;
};

class window_presenter final : public sdl_presenter {
 public:
  window_presenter(SDL_Window* window, SDL_Renderer* renderer, const window_options& options)
      : window_(window),
        renderer_(renderer),
        painter_(renderer, options.assets_dir, or_stderr(options.log)),
        pads_(or_stderr(options.log)),
        icon_path_(options.assets_dir + "/icon.svg") {}

  ~window_presenter() override {
    pads_.close();
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    painter_.drop_caches();  // its textures go before the renderer that frees them all
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    if (SDL_WasInit(0) == 0) SDL_Quit();  // the last SDL user frees SDL's own state too
  }

  void poll(input_events& ev) override {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    // Events come in window points; the canvas is letterboxed in those too.
    const letterbox box = fit_canvas(static_cast<float>(ww), static_cast<float>(wh));
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      switch (e.type) {
        case SDL_QUIT:
          ev.quit = true;
          break;
        case SDL_APP_WILLENTERBACKGROUND:
          ev.focus_lost = true;
          break;
        case SDL_APP_DIDENTERFOREGROUND:
          ev.focus_gained = true;
          break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
          painter_.drop_caches();
          break;
        case SDL_WINDOWEVENT:
          window_event(e.window, ev);
          break;
        case SDL_KEYDOWN:
          key(e.key, true, ev);
          break;
        case SDL_KEYUP:
          key(e.key, false, ev);
          break;
        case SDL_TEXTINPUT:
          ev.text += e.text.text;
          break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
          // Touches also arrive as fingers; take them there only.
          if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
            pointer(box.to_canvas({static_cast<float>(e.button.x), static_cast<float>(e.button.y)}),
                    e.type == SDL_MOUSEBUTTONDOWN ? 1 : -1, ev);
          break;
        case SDL_MOUSEMOTION:
          if (e.motion.which != SDL_TOUCH_MOUSEID && finger_ < 0)
            pointer(box.to_canvas({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)}),
                    0, ev);
          break;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
          finger(e.tfinger, e.type, box, ww, wh, ev);
          break;
        default:
          pads_.handle(e, ev);
          break;
      }
    }
    ev.pointer_held = held_;
    ev.pointer = pointer_;
  }

  void draw(const frame_view& view) override {
    last_ = view;
    if (!drawn_) give_window_icon(window_, icon_path_);  // once the image library is open
    drawn_ = true;
    paint();
    SDL_RenderPresent(renderer_);
  }

  // Draws the last frame again (not presented) and reads it back at the
  // drawable size: exactly what the window shows.
  bool screenshot(const std::string& path, std::string& error) override {
    if (!drawn_) {
      error = "no frame drawn yet";
      return false;
    }
    auto [w, h] = paint();
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) {
      error = SDL_GetError();
      return false;
    }
    bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels,
                                   s->pitch) == 0;
    if (!ok) error = std::string("cannot read the window: ") + SDL_GetError();
    ok = ok && save_png(s, path, error);
    SDL_FreeSurface(s);
    return ok;
  }

  bool has_window() const override { return true; }
  const painter& paint_state() const override { return painter_; }

 private:
  std::pair<int, int> paint() {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);  // drawable pixels: sharp on high-DPI
    painter_.paint(last_, w, h);
    return {w, h};
  }

  void window_event(const SDL_WindowEvent& w, input_events& ev) {
    switch (w.event) {
      case SDL_WINDOWEVENT_FOCUS_LOST:
      case SDL_WINDOWEVENT_MINIMIZED:
      case SDL_WINDOWEVENT_HIDDEN:
        ev.focus_lost = true;
        ev.focus_gained = false;  // the last of them in one poll counts
        break;
      case SDL_WINDOWEVENT_FOCUS_GAINED:
      case SDL_WINDOWEVENT_TAKE_FOCUS:
      case SDL_WINDOWEVENT_RESTORED:
      case SDL_WINDOWEVENT_SHOWN:
      case SDL_WINDOWEVENT_EXPOSED:
        ev.focus_gained = true;
        ev.focus_lost = false;
        break;
      default:
        break;
    }
  }

  void key(const SDL_KeyboardEvent& k, bool down, input_events& ev) {
    if (k.repeat) return;
    const std::string name = SDL_GetKeyName(k.keysym.sym);
    if (down && (k.keysym.sym == SDLK_ESCAPE || k.keysym.sym == SDLK_AC_BACK)) ev.back = true;
    if (name.empty()) return;
    (down ? ev.keys_down : ev.keys_up).push_back(name);
  }

 public:
  // F11 reaches the host as a key, which keeps the player's setting.
  void set_fullscreen(bool on) override {
    const bool now = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (on == now) return;
    if (on)
      enter_fullscreen();
    else
      leave_fullscreen();
  }

  // Full screen over the whole display, letterboxed. Without a window manager
  // nobody carries out the full-screen request while SDL takes it as done, so
  // the window is first made borderless and display-sized by hand; a window
  // manager then makes it full screen proper.
  void enter_fullscreen() {
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
    SDL_Rect display{0, 0, 0, 0};
    const int index = SDL_GetWindowDisplayIndex(window_);
    if (SDL_GetDisplayBounds(index < 0 ? 0 : index, &display) == 0) {
      SDL_SetWindowBordered(window_, SDL_FALSE);
      SDL_SetWindowPosition(window_, display.x, display.y);
      SDL_SetWindowSize(window_, display.w, display.h);
    }
    SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
  }

 private:
  void leave_fullscreen() {
    SDL_SetWindowFullscreen(window_, 0);
    SDL_SetWindowBordered(window_, SDL_TRUE);
    if (windowed_.w > 0 && windowed_.h > 0) {
      SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
      SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    }
  }

  // `edge`: 1 went down, -1 went up, 0 moved.
  void pointer(vec2 at, int edge, input_events& ev) {
    pointer_ = at;
    if (edge > 0 && !held_) ev.pointer_down = true, held_ = true;
    if (edge < 0 && held_) ev.pointer_up = true, held_ = false;
  }

  // The first finger down is the pointer until it lifts.
  void finger(const SDL_TouchFingerEvent& f, Uint32 type, const letterbox& box, int ww, int wh,
              input_events& ev) {
    if (f.touchId == SDL_MOUSE_TOUCHID) return;  // a mouse seen as a finger: taken as the mouse
    const vec2 at = box.to_canvas({f.x * static_cast<float>(ww), f.y * static_cast<float>(wh)});
    if (type == SDL_FINGERDOWN && finger_ < 0) {
      finger_ = f.fingerId;
      pointer(at, 1, ev);
    } else if (f.fingerId == finger_) {
      if (type == SDL_FINGERUP) finger_ = -1;
      pointer(at, type == SDL_FINGERUP ? -1 : 0, ev);
    }
  }

  SDL_Window* window_;
  SDL_Rect windowed_{0, 0, 0, 0};  // where the window was before full screen
  SDL_Renderer* renderer_;
  painter painter_;
  gamepads pads_;
  std::string icon_path_;  // the window icon, drawn from our desktop icon
  frame_view last_;
  bool drawn_ = false;
  bool held_ = false;
  vec2 pointer_;
  SDL_FingerID finger_ = -1;
};

class offscreen_presenter final : public sdl_presenter {
 public:
  offscreen_presenter(SDL_Surface* surface, SDL_Renderer* renderer, const std::string& assets_dir,
                      log_fn log)
      : surface_(surface), renderer_(renderer), painter_(renderer, assets_dir, std::move(log)) {}

  ~offscreen_presenter() override {
    painter_.drop_caches();  // its textures go before the renderer that frees them all
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
  }

  void poll(input_events&) override {}  // the console drives input

  void draw(const frame_view& view) override {
    painter_.paint(view, surface_->w, surface_->h);
    SDL_RenderPresent(renderer_);
  }

  bool screenshot(const std::string& path, std::string& error) override {
    return save_png(surface_, path, error);
  }

  bool has_window() const override { return false; }
  const painter& paint_state() const override { return painter_; }

 private:
  SDL_Surface* surface_;
  SDL_Renderer* renderer_;
  painter painter_;
};

}  // namespace

render_counts counts_of(const presenter& p) {
  render_counts n;
  if (auto* sdl = dynamic_cast<const sdl_presenter*>(&p)) {
    const painter& state = sdl->paint_state();
    n.labels_made = state.labels_made();
    n.sprites_made = state.sprites_made();
    n.labels_cached = state.cached_labels();
    n.sprites_cached = state.cached_sprites();
    n.texture_pixels = state.texture_pixels();
  }
  return n;
}

std::unique_ptr<presenter> make_window_presenter(const window_options& options,
                                                 std::string& error) {
  open_libraries_early();  // the image, font and mixer libraries load while the window opens
  SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");  // smooth turned sprites
  name_window_class();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = std::string("no display: ") + SDL_GetError();
    return nullptr;
  }
  // With no display SDL quietly falls back to its offscreen driver; a window
  // nobody can see is no window, unless that driver was asked for by name.
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool invisible =
      driver && (std::string_view(driver) == "offscreen" || std::string_view(driver) == "dummy");
  if (invisible && !SDL_getenv("SDL_VIDEODRIVER")) {
    error = "no display";
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return nullptr;
  }
  if (options.video_ready) options.video_ready();
  const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  // The asked size, shrunk to fit 85 % of the usable area of a real display.
  int width = std::max(options.width, 160), height = std::max(options.height, 90);
  SDL_Rect usable{0, 0, 0, 0};
  if (!invisible && SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    const window_size fitted = fit_window(usable.w, usable.h, width, height);
    width = fitted.width;
    height = fitted.height;
  }
  SDL_Window* window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                        SDL_WINDOWPOS_CENTERED, width, height, flags);
  if (!window) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return nullptr;
  }
  Uint32 render_flags = SDL_RENDERER_ACCELERATED | (options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, render_flags);
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer) {
    error = std::string("cannot draw in the window: ") + SDL_GetError();
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return nullptr;
  }
  // Controllers are welcome but not needed: without them the window still opens.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    or_stderr(options.log)(std::string("controller: none can be used: ") + SDL_GetError());
  auto presenter = std::make_unique<window_presenter>(window, renderer, options);
  if (options.fullscreen) presenter->enter_fullscreen();
  return presenter;
}

std::unique_ptr<presenter> make_offscreen_presenter(std::string assets_dir, std::string& error,
                                                    log_fn log) {
  SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(canvas_width),
                                     static_cast<int>(canvas_height), 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  if (!renderer) {
    error = std::string("cannot render offscreen: ") + SDL_GetError();
    if (surface) SDL_FreeSurface(surface);
    return nullptr;
  }
  return std::make_unique<offscreen_presenter>(surface, renderer, assets_dir,
                                               or_stderr(std::move(log)));
}

}  // namespace engine
