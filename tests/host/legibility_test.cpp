// Every screen is legible on the smallest phone we support (667x375 CSS px,
// so 1280/667 design pixels to one CSS pixel): each text at least 12 CSS px
// high (23 design px), each button at least 44 CSS px both ways (85 design
// px), each text inside the screen and its own box, and each at a contrast of
// 4.5:1 or more against what is drawn behind it (or against its outline). Every scene is walked as
// it starts, hidden panels included (each is a mode of its screen); the colours behind come from
// the scene data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>

#include "game_classes.h"
#include "platform/present/sdl_libraries.h"
#include "platform/present/writing_systems.h"
#include "platform/runtime/runtime.h"
#include "platform/services/local_services.h"

namespace engine {
namespace {

constexpr float css_px = canvas_width / 667.0f;  // design pixels per CSS pixel
constexpr float min_text = 12.0f * css_px;       // 23 design px
constexpr float min_press = 44.0f * css_px;      // 85 design px
constexpr float min_contrast = 4.5f;

std::string assets() {
  const char* a = std::getenv("ALIFTAXI_ASSETS");
  return a ? a : "assets";
}

// WCAG relative luminance and contrast.
float channel_light(float c) {
  c = std::clamp(c, 0.0f, 1.0f);
  return c <= 0.03928f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
float luminance(rgba c) {
  return 0.2126f * channel_light(c.r) + 0.7152f * channel_light(c.g) + 0.0722f * channel_light(c.b);
}
float contrast(rgba a, rgba b) {
  const float la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}
rgba over(rgba top, rgba under) {
  const float a = std::clamp(top.a, 0.0f, 1.0f);
  return {top.r * a + under.r * (1 - a), top.g * a + under.g * (1 - a),
          top.b * a + under.b * (1 - a), 1};
}

// Text extents with the game's own fonts, as the painter sets them.
class fonts {
 public:
  fonts() {
    ttf_ = font_lib();
    if (ttf_ && ttf_->TTF_Init() != 0) ttf_ = nullptr;
  }
  ~fonts() {
    if (!ttf_) return;
    for (auto& [_, f] : open_)
      if (f) ttf_->TTF_CloseFont(f);
    ttf_->TTF_Quit();
  }
  fonts(const fonts&) = delete;
  fonts& operator=(const fonts&) = delete;
  bool ready() const { return ttf_ != nullptr; }
  std::vector<std::string> missing;  // fonts that could not be opened
  // Where `text` at `px` puts ink, in design pixels: its width, and the
  // rows of ink from the top of the picture the painter centres on the box
  // (lines stacked, runs on one baseline, as the painter lays them out).
  struct ink {
    float width = 0, height = 0, top = 0, bottom = 0;
  };
  ink extent(const std::string& text, float px) {
    ink out;
    float y = 0;
    out.top = 1e9f;
    out.bottom = -1e9f;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      float w = 0, h = 0, ascent = 0;
      std::vector<std::pair<SDL_Surface*, float>> runs;
      const std::vector<text_run> line_runs = split_runs(line);
      for (const text_run& run : line_runs) {
        TTF_Font* f = font(run.kind, static_cast<int>(std::lround(px * run_scale(line_runs, run))));
        if (!f) continue;
        h = std::max(h, static_cast<float>(ttf_->TTF_FontLineSkip(f)));
        ascent = std::max(ascent, static_cast<float>(ttf_->TTF_FontAscent(f)));
        if (SDL_Surface* s =
                ttf_->TTF_RenderUTF8_Blended(f, run.text.c_str(), {255, 255, 255, 255})) {
          w += static_cast<float>(s->w);
          runs.emplace_back(s, static_cast<float>(ttf_->TTF_FontAscent(f)));
        }
      }
      for (auto [s, run_ascent] : runs) {
        SDL_LockSurface(s);
        for (int row = 0; row < s->h; ++row) {
          const auto* px_row = reinterpret_cast<const Uint32*>(
              static_cast<const Uint8*>(s->pixels) + row * s->pitch);
          for (int col = 0; col < s->w; ++col)
            if ((px_row[col] & s->format->Amask) != 0) {
              const float at = y + ascent - run_ascent + static_cast<float>(row);
              out.top = std::min(out.top, at);
              out.bottom = std::max(out.bottom, at + 1);
              break;
            }
        }
        SDL_UnlockSurface(s);
        SDL_FreeSurface(s);
      }
      out.width = std::max(out.width, w);
      y += h > 0 ? h : px;
    }
    out.height = y;
    if (out.top > out.bottom) out.top = out.bottom = y / 2;
    return out;
  }

 private:
  TTF_Font* font(script kind, int px) {
    auto key = std::make_pair(kind, px);
    if (auto it = open_.find(key); it != open_.end()) return it->second;
    const char* file = kind == script::arabic     ? "arabic.ttf"
                       : kind == script::japanese ? "japanese.ttf"
                                                  : "latin.ttf";
    TTF_Font* f =
        ttf_->TTF_OpenFontRW(SDL_RWFromFile((assets() + "/fonts/" + file).c_str(), "rb"), 1, px);
    if (!f) missing.push_back(file);
    if (f && kind == script::arabic) {
      ttf_->TTF_SetFontDirection(f, TTF_DIRECTION_RTL);
      ttf_->TTF_SetFontScriptName(f, "Arab");
    }
    return open_[key] = f;
  }
  const font_library* ttf_ = nullptr;
  std::map<std::pair<script, int>, TTF_Font*> open_;
};

struct box {
  float x0, y0, x1, y1;
  bool inside(const box& o, float slack = 0.5f) const {
    return x0 >= o.x0 - slack && y0 >= o.y0 - slack && x1 <= o.x1 + slack && y1 <= o.y1 + slack;
  }
};

std::string path_of(entity& e) {
  std::string p = e.name();
  for (entity* up = e.parent(); up; up = up->parent()) p = up->name() + "/" + p;
  return p;
}

// The panel an entity shows with: its nearest hidden ancestor (or itself),
// null when it is shown now. Two buttons of one mode are on screen together.
entity* mode_of(entity& e) {
  for (entity* up = &e; up; up = up->parent())
    if (!up->shown_self()) return up;
  return nullptr;
}

bool ancestor_of(entity& a, entity& e) {
  for (entity* up = &e; up; up = up->parent())
    if (up == &a) return true;
  return false;
}

// What is drawn under the label's text on the canvas: the shapes and buttons
// of its own entity and its parents, and of whatever is shown now, that are
// drawn before it and cover its text; a picture or the world below counts as
// anything from black to white. Returns the worst contrast.
// With ALIFTAXI_LEGIBILITY_REPORT=FILE, each contrast finding also goes to
// FILE as a tab-separated line (scene, entity path, what would mend it, the
// colour behind) for the tools that re-lay the scenes.
void report(const std::string& scene, entity& e, const std::string& mend, rgba back) {
  static const char* to = std::getenv("ALIFTAXI_LEGIBILITY_REPORT");
  if (!to) return;
  std::FILE* f = std::fopen(to, "a");
  if (!f) return;
  std::fprintf(f, "%s\t%s\t%s\t%g,%g,%g\n", scene.c_str(), path_of(e).c_str(), mend.c_str(), back.r,
               back.g, back.b);
  std::fclose(f);
}

struct backdrop {
  float contrast = 0;
  bool known = false;     // every layer down to an opaque one has a colour
  entity* top = nullptr;  // the topmost thing under the text, if any
  rgba color;             // what the text meets, when known
};
backdrop behind_text(runtime& rt, entity& l, const box& text) {
  struct layer_key {
    int layer, order;
    std::uint64_t scene;
    int part;
    bool operator<(const layer_key& o) const {
      return std::tie(layer, order, scene, part) < std::tie(o.layer, o.order, o.scene, o.part);
    }
  };
  const auto entities = rt.entities_in_order();
  std::map<entity*, std::uint64_t> scene_order;
  for (std::size_t i = 0; i < entities.size(); ++i) scene_order[entities[i]] = i;
  const label& lab = *l.label();
  const layer_key mine{lab.layer, lab.order, scene_order[&l], 3};
  struct under {
    layer_key key;
    std::optional<rgba> color;  // none: a picture, of unknown colours
    entity* owner;
  };
  std::vector<under> below;
  const float cx = 0.5f * (text.x0 + text.x1), cy = 0.5f * (text.y0 + text.y1);
  for (entity* e : entities) {
    if (!e->on_canvas() || !(e->active() || ancestor_of(*e, l))) continue;
    const canvas_box r = canvas_rect(*e);
    if (e->shape() || e->button()) {
      const shape s = e->shape() ? *e->shape() : shape{};
      vec2 size = e->shape() && (s.size.x > 0 || s.size.y > 0) ? s.size : r.size;
      const box b{r.center().x - size.x / 2, r.center().y - size.y / 2, r.center().x + size.x / 2,
                  r.center().y + size.y / 2};
      const int layer = e->shape() ? s.layer : (e->label() ? e->label()->layer : 0);
      rgba c = s.color;
      if (const button* bt = e->button()) c = bt->normal;
      const layer_key k{layer, e->shape() ? s.order : 0, scene_order[e], 1};
      // The text's middle band must lie on it (rounded corners aside).
      if (k < mine && cx >= b.x0 && cx <= b.x1 && text.x0 >= b.x0 - 4 && text.x1 <= b.x1 + 4 &&
          cy >= b.y0 && cy <= b.y1)
        below.push_back({k, c, e});
    }
    if (e->sprite()) {
      const sprite& sp = *e->sprite();
      vec2 size = (sp.size.x > 0 || sp.size.y > 0) ? sp.size : r.size;
      const layer_key k{sp.layer, sp.order, scene_order[e], 0};
      if (k < mine && std::abs(cx - r.center().x) <= size.x / 2 &&
          std::abs(cy - r.center().y) <= size.y / 2 && sp.color.a > 0.01f)
        below.push_back({k, std::nullopt, e});
    }
  }
  std::sort(below.begin(), below.end(),
            [](const under& a, const under& b) { return b.key < a.key; });
  // The world lies under the canvas: pictures unless the scene draws none.
  bool world_art = false;
  for (entity* e : entities)
    if (!e->on_canvas() && e->active() && (e->sprite() || e->shape())) world_art = true;
  backdrop worst{1e9f, true, below.empty() ? nullptr : below.front().owner, {}};
  for (rgba ground : {rgba{0, 0, 0, 1}, rgba{1, 1, 1, 1}}) {
    std::vector<rgba> stack;  // topmost first, down to the first opaque one
    bool floor = false;
    for (const under& u : below) {
      if (!u.color) {
        floor = true;  // unknown picture: ground stands for it
        worst.known = false;
        break;
      }
      if (u.color->a <= 0.01f) continue;
      stack.push_back(*u.color);
      if (u.color->a >= 0.999f) {
        floor = true;
        break;
      }
    }
    if (!floor && world_art) worst.known = false;
    rgba back = floor || world_art ? ground : over(rt.scene().background, ground);
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) back = over(*it, back);
    // An outlined text meets its own rim wherever it is.
    if (lab.outline.a > 0.0f) {
      back = over(lab.outline, back);
      worst.known = true;
    }
    const float c = contrast(over(lab.color, back), back);
    if (c < worst.contrast) {
      worst.contrast = c;
      worst.color = back;
    }
  }
  return worst;
}

class legibility : public testing::Test {
 protected:
  std::vector<std::string> walk(fonts& f);
};

std::vector<std::string> legibility::walk(fonts& f) {
  std::vector<std::string> problems;
  local_services services(local_services_options{}, {});
  for (const std::string& name : runtime(game::game_classes(), {assets(), 1}).scene_names()) {
    if (name == "sandbox") continue;  // the engine's own test bed, never shown to a player
    runtime rt(game::game_classes(), {assets(), 1});
    rt.set_services(services.interfaces());
    std::vector<load_error> errors;
    if (!rt.load_scene_now(name, errors)) {
      problems.push_back(name + ": does not load");
      continue;
    }
    rt.frame(0.0);  // starts: labels get their texts
    const float unit = canvas_height / (2.0f * rt.camera().half_height);
    const box screen{0, 0, canvas_width, canvas_height};
    // Buttons shown together never overlap: a thumb would press the wrong one.
    std::vector<entity*> buttons;
    for (entity* e : rt.entities_in_order())
      if (e->button() && e->on_canvas()) buttons.push_back(e);
    for (std::size_t i = 0; i < buttons.size(); ++i)
      for (std::size_t j = i + 1; j < buttons.size(); ++j) {
        if (mode_of(*buttons[i]) != mode_of(*buttons[j])) continue;
        const canvas_box a = canvas_rect(*buttons[i]), b = canvas_rect(*buttons[j]);
        const float wide = std::min(a.top_left.x + a.size.x, b.top_left.x + b.size.x) -
                           std::max(a.top_left.x, b.top_left.x);
        const float high = std::min(a.top_left.y + a.size.y, b.top_left.y + b.size.y) -
                           std::max(a.top_left.y, b.top_left.y);
        if (wide > 1.0f && high > 1.0f)
          problems.push_back(name + ": buttons " + path_of(*buttons[i]) + " and " +
                             path_of(*buttons[j]) + " overlap");
      }
    for (entity* e : rt.entities_in_order()) {
      const std::string where = name + ": " + path_of(*e);
      if (e->button() && e->on_canvas()) {
        const canvas_box r = canvas_rect(*e);
        if (r.size.x < min_press - 0.01f || r.size.y < min_press - 0.01f)
          problems.push_back(where + ": button " + std::to_string(int(r.size.x)) + "x" +
                             std::to_string(int(r.size.y)) + " under 85x85");
      }
      const label* l = e->label();
      if (!l) continue;
      const float px = e->on_canvas() ? l->size : l->size * unit;
      if (px < min_text - 0.01f)
        problems.push_back(where + ": text \"" + l->text + "\" " + std::to_string(px) +
                           " px under 23");
      if (l->text.empty() || !e->on_canvas()) continue;
      const canvas_box r = canvas_rect(*e);
      const fonts::ink ink = f.extent(l->text, l->size);
      const float w = ink.width;
      float left = r.center().x - w / 2;
      if (l->alignment == text_align::left) left = r.top_left.x;
      if (l->alignment == text_align::right) left = r.top_left.x + r.size.x - w;
      const float picture_top = r.center().y - ink.height / 2;
      const box text{left, picture_top + ink.top, left + w, picture_top + ink.bottom};
      if (!text.inside(screen))
        problems.push_back(where + ": text \"" + l->text + "\" runs off the screen, at [" +
                           std::to_string(int(text.x0)) + "," + std::to_string(int(text.y0)) + "," +
                           std::to_string(int(text.x1)) + "," + std::to_string(int(text.y1)) + "]");
      const box own{r.top_left.x, r.top_left.y - 3, r.top_left.x + r.size.x,
                    r.top_left.y + r.size.y + 3};
      if (!text.inside(own, 1.0f))
        problems.push_back(where + ": text \"" + l->text + "\" (" + std::to_string(int(w)) + "x" +
                           std::to_string(int(text.y1 - text.y0)) + ") overflows its box " +
                           std::to_string(int(r.size.x)) + "x" + std::to_string(int(r.size.y)));
      const backdrop b = behind_text(rt, *e, text);
      if (b.contrast < min_contrast) {
        std::string on = !b.known     ? "a picture or the road"
                         : b.top == e ? "its own button"
                         : b.top      ? path_of(*b.top)
                                      : "the background";
        problems.push_back(where + ": text \"" + l->text + "\" contrast " +
                           std::to_string(b.contrast) + " under 4.5 on " + on);
        report(name, *e,
               b.known ? (b.top == e && e->button() ? "own_button" : "text_color") : "backing",
               b.color);
      }
    }
    rt.set_services({});
  }
  return problems;
}

TEST_F(legibility, every_screen_reads_on_the_smallest_phone) {
  fonts f;
  if (!f.ready()) GTEST_SKIP() << "SDL2_ttf cannot be opened";
  auto problems = walk(f);
  for (const std::string& m : f.missing) problems.push_back("the font " + m + " cannot be opened");
  std::string all;
  for (const auto& p : problems) all += p + "\n";
  EXPECT_TRUE(problems.empty()) << problems.size() << " problems:\n" << all;
}

}  // namespace
}  // namespace engine
