#include "platform/present/painter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "platform/present/art.h"
#include "platform/present/sdl_libraries.h"

namespace engine {
namespace {

constexpr std::uint64_t keep_unused_frames = 180;  // about 3 s at 60 fps
constexpr int max_texture_side = 4096;

constexpr float max_output = 1.0e6f;  // output pixels from the origin
bool sane(vec2 v) { return std::abs(v.x) < max_output && std::abs(v.y) < max_output; }  // NaN fails

SDL_Color to_sdl(rgba c) { return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)}; }

// Splits a picture into square tiles and sorts each: wholly clear (left
// out), wholly opaque (copied without blending) or else blended; a row's run
// of like tiles is one piece, and a piece just like the one above it joins
// it. A copy on whole pixels then blends only near edges and skips empty sky.
constexpr int tile = 32;
void pieces_of(SDL_Surface* s, painter::trim& t) {
  const Uint32 amask = s->format->Amask;
  if (SDL_LockSurface(s) != 0) return;
  const int cols = (s->w + tile - 1) / tile, rows = (s->h + tile - 1) / tile;
  enum kind : char { clear, solid, mixed };
  std::vector<char> kinds(static_cast<std::size_t>(cols) * rows, clear);
  for (int y = 0; y < s->h; ++y) {
    const auto* row =
        reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    for (int c = 0; c < cols; ++c) {
      bool any = false, all = true;
      for (int x = c * tile; x < std::min(s->w, (c + 1) * tile); ++x) {
        const Uint32 a = row[x] & amask;
        any = any || a != 0;
        all = all && a == amask;
      }
      char& k = kinds[static_cast<std::size_t>(y / tile) * cols + c];
      const char here = all ? solid : any ? mixed : clear;
      if (y % tile == 0)
        k = here;
      else if (k != here)
        k = mixed;
    }
  }
  SDL_UnlockSurface(s);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols;) {
      const char k = kinds[static_cast<std::size_t>(r) * cols + c];
      int end = c + 1;
      while (end < cols && kinds[static_cast<std::size_t>(r) * cols + end] == k) ++end;
      if (k != clear) {
        auto& pieces = k == solid ? t.solid : t.blended;
        const SDL_Rect piece{c * tile, r * tile, std::min(end * tile, s->w) - c * tile,
                             std::min((r + 1) * tile, s->h) - r * tile};
        auto above = std::find_if(pieces.begin(), pieces.end(), [&](const SDL_Rect& p) {
          return p.x == piece.x && p.w == piece.w && p.y + p.h == piece.y;
        });
        if (above != pieces.end())
          above->h += piece.h;
        else
          pieces.push_back(piece);
      }
      c = end;
    }
}

// The picture `s` without its see-through margins, which would otherwise
// cost a blended pixel each time it is drawn (a backdrop's empty sky is most
// of the screen); one clear pixel stays around the rest, so smoothed edges
// of a turned picture come out as before. `t` gets where the part lies in
// the whole. Null, with `s` freed, when no pixel shows at all.
SDL_Surface* trimmed(SDL_Surface* s, painter::trim& t) {
  const Uint32 amask = s->format->Amask;
  if (amask == 0 || s->format->BytesPerPixel != 4 || SDL_LockSurface(s) != 0) return s;
  int x0 = s->w, y0 = s->h, x1 = -1, y1 = -1;
  for (int y = 0; y < s->h; ++y) {
    const auto* row =
        reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x)
      if (row[x] & amask) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
      }
  }
  SDL_UnlockSurface(s);
  if (x1 >= 0) pieces_of(s, t);
  if (x1 < 0) {
    SDL_FreeSurface(s);
    return nullptr;
  }
  x0 = std::max(x0 - 1, 0), y0 = std::max(y0 - 1, 0);
  x1 = std::min(x1 + 1, s->w - 1), y1 = std::min(y1 + 1, s->h - 1);
  const SDL_Rect part{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
  // Only worth a copy when it leaves out a good share of the pixels.
  if (static_cast<long>(part.w) * part.h * 10 > static_cast<long>(s->w) * s->h * 9) return s;
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, part.w, part.h, 32, s->format->format);
  if (!out) return s;
  SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
  SDL_BlitSurface(s, &part, out, nullptr);
  SDL_FreeSurface(s);
  t.x = part.x;
  t.y = part.y;
  for (auto* pieces : {&t.solid, &t.blended})
    for (SDL_Rect& r : *pieces) {
      SDL_Rect kept;
      SDL_IntersectRect(&r, &part, &kept);
      r = {kept.x - part.x, kept.y - part.y, kept.w, kept.h};
    }
  return out;
}

}  // namespace

Uint8 channel(float v) {
  if (!(v > 0.0f)) return 0;  // NaN too
  if (v >= 1.0f) return 255;
  return static_cast<Uint8>(std::lround(v * 255.0f));
}

painter::painter(SDL_Renderer* renderer, std::string assets_dir, log_fn log)
    : renderer_(renderer),
      art_dir_(assets_dir + "/art"),
      log_(log),
      text_(renderer, assets_dir + "/fonts", log) {
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

painter::~painter() { drop_caches(); }

void painter::drop_caches() {
  for (auto& [_, t] : sprites_)
    if (t.texture) SDL_DestroyTexture(t.texture);
  sprites_.clear();
  trims_.clear();
  for (auto& [_, t] : outlined_)
    if (t.texture) SDL_DestroyTexture(t.texture);
  outlined_.clear();
  text_.drop();
}

// Rasterised once per art and pixel size, from the SVG read through SDL_RWops.
const cached_texture* painter::sprite_texture(const std::string& art, int w, int h,
                                              const std::string** key_out) {
  w = std::clamp(w, 1, max_texture_side);
  h = std::clamp(h, 1, max_texture_side);
  const std::string key = art + "\x1f" + std::to_string(w) + "x" + std::to_string(h);
  auto it = sprites_.find(key);
  if (it == sprites_.end()) {
    cached_texture made;
    ++sprites_made_;
    const std::string path = art_dir_ + "/" + art + ".svg";
    std::string svg;
    if (!asset_name(art)) {
      if (warned_.emplace(art, true).second)
        log_("art: \"" + art + "\" is not an art name (letters, digits, '_' and '-' only)");
    } else if (!read_asset(path, svg) && warned_.emplace(art, true).second) {
      log_("art: cannot read " + path);
    }
    std::string why;
    if (!svg.empty()) {
      if (!check_art(svg, why) && warned_.emplace(art, true).second)
        log_("art: " + path + " " + why);
      const image_library* img = image_lib(&why);
      SDL_RWops* mem = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
      if (SDL_Surface* s = img ? img->IMG_LoadSizedSVG_RW(mem, w, h) : nullptr) {
        trim t;
        t.full_w = s->w;
        t.full_h = s->h;
        if (SDL_Surface* part = trimmed(s, t)) {
          made = texture_from_surface(renderer_, part);
          trims_[key] = t;
        }
      } else if (!img) {
        if (!no_image_library_said_) log_("art: no art can be drawn: " + why);
        no_image_library_said_ = true;
      } else if (warned_.emplace(art, true).second) {
        log_("art: cannot rasterise " + path + ": " + IMG_GetError());
      }
      SDL_RWclose(mem);
    }
    it = sprites_.emplace(key, made).first;
  }
  it->second.last_used = frame_;
  if (key_out) *key_out = &it->first;
  return it->second.texture ? &it->second : nullptr;
}

// A texture's sampling is read when the queued draws are carried out, not
// when they are queued: draws already queued with the other one go first.
void painter::sample(SDL_Texture* texture, SDL_ScaleMode mode) {
  SDL_ScaleMode now = mode;
  if (SDL_GetTextureScaleMode(texture, &now) == 0 && now == mode) return;
  SDL_RenderFlush(renderer_);
  SDL_SetTextureScaleMode(texture, mode);
}

void painter::draw_sprite(const draw_item& item, vec2 c, vec2 s, float angle) {
  const std::string* key = nullptr;
  const cached_texture* t = sprite_texture(item.art, static_cast<int>(std::lround(std::abs(s.x))),
                                           static_cast<int>(std::lround(std::abs(s.y))), &key);
  if (!t) return;
  const auto found = trims_.find(*key);
  trim untrimmed;
  untrimmed.full_w = t->w;
  untrimmed.full_h = t->h;
  const trim& part = found != trims_.end() ? found->second : untrimmed;
  SDL_SetTextureColorMod(t->texture, channel(item.color.r), channel(item.color.g),
                         channel(item.color.b));
  const Uint8 alpha = channel(item.color.a);
  SDL_SetTextureAlphaMod(t->texture, alpha);
  // An opaque picture drawn at full strength (a backdrop) covers what is
  // under it: copied without blending, which the software renderer does
  // many times faster.
  SDL_SetTextureBlendMode(t->texture,
                          t->opaque && alpha == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  int flip = (s.x < 0 ? SDL_FLIP_HORIZONTAL : 0) | (s.y < 0 ? SDL_FLIP_VERTICAL : 0);
  if (angle == 0.0f && flip == 0) {
    // No turn: the texture was made at this size, so copy it pixel for pixel
    // on whole pixels (a stretch by a rounding pixel is a slow scaled copy),
    // sampling the nearest texel, which there is exactly the smoothed one.
    const SDL_Rect whole{static_cast<int>(std::lround(c.x - part.full_w * 0.5f)) + part.x,
                         static_cast<int>(std::lround(c.y - part.full_h * 0.5f)) + part.y, t->w,
                         t->h};
    sample(t->texture, SDL_ScaleModeNearest);
    if (part.solid.empty() && part.blended.empty()) {
      SDL_RenderCopy(renderer_, t->texture, nullptr, &whole);
      return;
    }
    for (const auto* pieces : {&part.solid, &part.blended}) {
      if (pieces == &part.blended)
        SDL_SetTextureBlendMode(t->texture, SDL_BLENDMODE_BLEND);
      else if (alpha == 255)
        SDL_SetTextureBlendMode(t->texture, SDL_BLENDMODE_NONE);
      for (const SDL_Rect& r : *pieces) {
        const SDL_Rect to{whole.x + r.x, whole.y + r.y, r.w, r.h};
        SDL_RenderCopy(renderer_, t->texture, &r, &to);
      }
    }
    return;
  }
  // The kept part within the whole picture's place, mirrored as the picture
  // is, and turned about the whole picture's centre.
  const float kx = std::abs(s.x) / static_cast<float>(part.full_w);
  const float ky = std::abs(s.y) / static_cast<float>(part.full_h);
  const int px = (flip & SDL_FLIP_HORIZONTAL) ? part.full_w - part.x - t->w : part.x;
  const int py = (flip & SDL_FLIP_VERTICAL) ? part.full_h - part.y - t->h : part.y;
  const SDL_FRect dst{c.x - std::abs(s.x) * 0.5f + static_cast<float>(px) * kx,
                      c.y - std::abs(s.y) * 0.5f + static_cast<float>(py) * ky,
                      static_cast<float>(t->w) * kx, static_cast<float>(t->h) * ky};
  const SDL_FPoint pivot{c.x - dst.x, c.y - dst.y};
  sample(t->texture, SDL_ScaleModeLinear);
  SDL_RenderCopyExF(renderer_, t->texture, nullptr, &dst, -angle, &pivot,
                    static_cast<SDL_RendererFlip>(flip));
}

std::uint64_t painter::texture_pixels() const {
  std::uint64_t n = 0;
  for (const auto* cache : {&sprites_, &outlined_})
    for (const auto& [_, t] : *cache)
      if (t.texture) n += static_cast<std::uint64_t>(t.w) * static_cast<std::uint64_t>(t.h);
  return n;
}

bool painter::within_clip(vec2 c, float reach) const {
  return c.x + reach >= clip_.x && c.x - reach <= clip_.x + clip_.w && c.y + reach >= clip_.y &&
         c.y - reach <= clip_.y + clip_.h;
}

// An unturned box on whole pixels: filled rectangles (which software
// rendering fills many times faster than triangles) that do not overlap, so a
// see-through colour is blended once everywhere, and a quarter-circle fan in
// each rounded corner.
void painter::draw_upright_box(vec2 c, float hw, float hh, float corner, rgba color) {
  const SDL_Color col = to_sdl(color);
  const int x0 = static_cast<int>(std::lround(c.x - hw)),
            x3 = static_cast<int>(std::lround(c.x + hw));
  const int y0 = static_cast<int>(std::lround(c.y - hh)),
            y3 = static_cast<int>(std::lround(c.y + hh));
  if (x3 <= x0 || y3 <= y0) return;
  const int r =
      std::clamp(static_cast<int>(std::lround(corner)), 0, std::min(x3 - x0, y3 - y0) / 2);
  const int x1 = x0 + r, x2 = x3 - r, y1 = y0 + r, y2 = y3 - r;
  SDL_SetRenderDrawColor(renderer_, col.r, col.g, col.b, col.a);
  const SDL_Rect bands[3] = {
      {x1, y0, x2 - x1, y3 - y0}, {x0, y1, r, y2 - y1}, {x2, y1, r, y2 - y1}};
  SDL_RenderFillRects(renderer_, bands, r > 0 ? 3 : 1);
  if (r == 0) return;
  constexpr int steps = 8;
  constexpr float quarter = std::numbers::pi_v<float> * 0.5f;
  const struct {
    int x, y;
    float from;  // screen angle (y down) where the corner's arc starts
  } corners[4] = {{x2, y2, 0.0f}, {x1, y2, quarter}, {x1, y1, 2 * quarter}, {x2, y1, 3 * quarter}};
  std::vector<SDL_Vertex> v;
  std::vector<int> idx;
  const float rf = static_cast<float>(r);
  for (const auto& k : corners) {
    const int centre = static_cast<int>(v.size());
    const float kx = static_cast<float>(k.x), ky = static_cast<float>(k.y);
    v.push_back({{kx, ky}, col, {0, 0}});
    for (int i = 0; i <= steps; ++i) {
      const float a = k.from + quarter * static_cast<float>(i) / steps;
      v.push_back({{kx + rf * std::cos(a), ky + rf * std::sin(a)}, col, {0, 0}});
    }
    for (int i = 0; i < steps; ++i) idx.insert(idx.end(), {centre, centre + 1 + i, centre + 2 + i});
  }
  SDL_RenderGeometry(renderer_, nullptr, v.data(), static_cast<int>(v.size()), idx.data(),
                     static_cast<int>(idx.size()));
}

// Every shape is a convex outline filled as a triangle fan from its centre.
void painter::draw_shape(shape_form form, vec2 c, vec2 s, float corner, float angle, rgba color) {
  const float hw = std::abs(s.x) * 0.5f;
  const float hh = std::abs(s.y) * 0.5f;
  if (hw <= 0.0f || hh <= 0.0f) return;
  constexpr float tau = 2.0f * std::numbers::pi_v<float>;
  if (form != shape_form::circle && std::fmod(angle, 360.0f) == 0.0f) {
    draw_upright_box(c, hw, hh, form == shape_form::panel ? corner : 0.0f, color);
    return;
  }
  std::vector<vec2> outline;
  if (form == shape_form::circle) {
    const int n = static_cast<int>(std::clamp(std::max(hw, hh) * 0.8f, 24.0f, 96.0f));
    for (int i = 0; i < n; ++i)
      outline.push_back({hw * std::cos(tau * i / n), hh * std::sin(tau * i / n)});
  } else if (form == shape_form::panel && corner > 0.0f) {
    const float r = std::min({corner, hw, hh});
    const vec2 centres[4] = {
        {hw - r, hh - r}, {-(hw - r), hh - r}, {-(hw - r), -(hh - r)}, {hw - r, -(hh - r)}};
    constexpr int steps = 8;
    for (int q = 0; q < 4; ++q)
      for (int i = 0; i <= steps; ++i) {
        const float a = tau * 0.25f * (q + static_cast<float>(i) / steps);
        outline.push_back({centres[q].x + r * std::cos(a), centres[q].y + r * std::sin(a)});
      }
  } else {
    outline = {{hw, hh}, {-hw, hh}, {-hw, -hh}, {hw, -hh}};
  }
  // Screen y runs down, so a counter-clockwise turn is a negative screen angle.
  const float rad = -angle * std::numbers::pi_v<float> / 180.0f;
  const float cs = std::cos(rad), sn = std::sin(rad);
  const SDL_Color col = to_sdl(color);
  std::vector<SDL_Vertex> v;
  v.push_back({{c.x, c.y}, col, {0, 0}});
  for (vec2 p : outline)
    v.push_back({{c.x + p.x * cs - p.y * sn, c.y + p.x * sn + p.y * cs}, col, {0, 0}});
  std::vector<int> idx;
  const int n = static_cast<int>(outline.size());
  for (int i = 0; i < n; ++i) idx.insert(idx.end(), {0, 1 + i, 1 + (i + 1) % n});
  SDL_RenderGeometry(renderer_, nullptr, v.data(), static_cast<int>(v.size()), idx.data(),
                     static_cast<int>(idx.size()));
}

void painter::draw_label(const std::string& text, float px, rgba color, text_align alignment,
                         vec2 c, vec2 s, float angle) {
  const cached_texture* t =
      text_.get(text, static_cast<int>(std::lround(px)), to_sdl(color), frame_);
  if (!t) return;
  SDL_SetTextureAlphaMod(t->texture, channel(color.a));
  const float w = static_cast<float>(t->w), h = static_cast<float>(t->h);
  float left = c.x - w * 0.5f;
  if (alignment == text_align::left) left = c.x - std::abs(s.x) * 0.5f;
  if (alignment == text_align::right) left = c.x + std::abs(s.x) * 0.5f - w;
  SDL_FRect dst{left, c.y - h * 0.5f, w, h};
  // Turned about the label's own centre, it stays within this reach of it.
  const float reach =
      std::hypot(std::max(std::abs(left - c.x), std::abs(left + w - c.x)), h * 0.5f);
  if (!within_clip(c, reach)) return;
  if (angle == 0.0f) {
    SDL_RenderCopyF(renderer_, t->texture, nullptr, &dst);
    return;
  }
  SDL_FPoint pivot{c.x - left, h * 0.5f};
  SDL_RenderCopyExF(renderer_, t->texture, nullptr, &dst, -angle, &pivot, SDL_FLIP_NONE);
}

bool painter::draw_outlined_label(const draw_item& item, float px, float rim, vec2 c, vec2 s) {
  if (no_outlined_) return false;
  const int size = static_cast<int>(std::lround(px));
  const SDL_Color fill = to_sdl(item.color), edge = to_sdl(item.outline);
  const cached_texture* text = text_.get(item.text, size, fill, frame_);
  const cached_texture* ring = text_.get(item.text, size, edge, frame_);
  if (!text || !ring) return true;  // nothing to draw, as copy by copy
  // Placed as the text alone would be: the texture goes on whole pixels and
  // holds the text at the fraction of a pixel it falls on (in sixteenths).
  const float tw = static_cast<float>(text->w), th = static_cast<float>(text->h);
  float left = c.x - tw * 0.5f;
  if (item.alignment == text_align::left) left = c.x - std::abs(s.x) * 0.5f;
  if (item.alignment == text_align::right) left = c.x + std::abs(s.x) * 0.5f - tw;
  const float top = c.y - th * 0.5f;
  const int margin = static_cast<int>(std::ceil(rim)) + 2;
  const float reach = std::hypot(std::max(std::abs(left - c.x), std::abs(left + tw - c.x)) + margin,
                                 th * 0.5f + margin);
  if (!within_clip(c, reach)) return true;
  const int sx = static_cast<int>(std::lround(left * 16.0f)),
            sy = static_cast<int>(std::lround(top * 16.0f));
  const int fx = ((sx % 16) + 16) % 16, fy = ((sy % 16) + 16) % 16;
  char tail[80];
  std::snprintf(tail, sizeof tail, "\x1f%d\x1f%02x%02x%02x%02x\x1f%02x%02x%02x%02x\x1f%g\x1f%d,%d",
                size, fill.r, fill.g, fill.b, fill.a, edge.r, edge.g, edge.b, edge.a, rim, fx, fy);
  const std::string key = item.text + tail;
  auto it = outlined_.find(key);
  if (it == outlined_.end()) {
    // The rim copies, then the text, blended into a clear texture, which so
    // holds colours already multiplied by their coverage.
    cached_texture made;
    made.w = text->w + 2 * margin;
    made.h = text->h + 2 * margin;
    made.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                     made.w, made.h);
    const SDL_BlendMode premultiplied = SDL_ComposeCustomBlendMode(
        SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
        SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
    SDL_Texture* before = SDL_GetRenderTarget(renderer_);
    if (!made.texture || SDL_SetTextureBlendMode(made.texture, premultiplied) != 0 ||
        SDL_SetRenderTarget(renderer_, made.texture) != 0) {
      if (made.texture) SDL_DestroyTexture(made.texture);
      no_outlined_ = true;
      return false;
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    SDL_RenderClear(renderer_);
    const float x = static_cast<float>(margin) + static_cast<float>(fx) / 16.0f;
    const float y = static_cast<float>(margin) + static_cast<float>(fy) / 16.0f;
    SDL_SetTextureAlphaMod(ring->texture, edge.a);
    for (int i = 0; i < 8; ++i) {
      const float a = static_cast<float>(i) * std::numbers::pi_v<float> / 4.0f;
      const SDL_FRect at{x + rim * std::cos(a), y + rim * std::sin(a), tw, th};
      SDL_RenderCopyF(renderer_, ring->texture, nullptr, &at);
    }
    SDL_SetTextureAlphaMod(text->texture, fill.a);
    const SDL_FRect middle{x, y, tw, th};
    SDL_RenderCopyF(renderer_, text->texture, nullptr, &middle);
    SDL_SetRenderTarget(renderer_, before);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_RenderSetClipRect(renderer_, &clip_whole_);
    SDL_SetTextureScaleMode(made.texture, SDL_ScaleModeNearest);
    it = outlined_.emplace(key, made).first;
  }
  it->second.last_used = frame_;
  const SDL_Rect dst{(sx - fx) / 16 - margin, (sy - fy) / 16 - margin, it->second.w, it->second.h};
  SDL_RenderCopy(renderer_, it->second.texture, nullptr, &dst);
  return true;
}

void painter::draw_slider(const draw_item& item, vec2 c, vec2 s, float scale, float angle) {
  const float corner = std::abs(s.y) * 0.5f;
  rgba track{0.15f, 0.15f, 0.18f, 0.85f * std::clamp(item.color.a, 0.0f, 1.0f)};
  draw_shape(shape_form::panel, c, s, corner, angle, track);
  const float f = std::isfinite(item.fraction) ? std::clamp(item.fraction, 0.0f, 1.0f) : 0.0f;
  const float inset = 3.0f * scale;
  vec2 fill{(std::abs(s.x) - 2 * inset) * f, std::abs(s.y) - 2 * inset};
  if (fill.x <= 0.0f || fill.y <= 0.0f) return;
  // The fill starts at the track's left end, turned with the track.
  const float along = fill.x * 0.5f - (std::abs(s.x) - 2 * inset) * 0.5f;
  const float rad = -angle * std::numbers::pi_v<float> / 180.0f;
  vec2 at{c.x + along * std::cos(rad), c.y + along * std::sin(rad)};
  draw_shape(shape_form::panel, at, fill, fill.y * 0.5f, angle, item.color);
}

void painter::paint(const frame_view& view, int out_w, int out_h) {
  ++frame_;
  const letterbox box = fit_canvas(static_cast<float>(out_w), static_cast<float>(out_h));
  SDL_RenderSetClipRect(renderer_, nullptr);
  const SDL_Rect inside{static_cast<int>(std::lround(box.x)), static_cast<int>(std::lround(box.y)),
                        static_cast<int>(std::lround(box.width())),
                        static_cast<int>(std::lround(box.height()))};
  const SDL_Color bg = to_sdl(view.background);
  if (bg.a == 255) {
    // An opaque background: the whole output cleared to it, which costs far
    // less than filling it, then the bars (if any) black.
    SDL_SetRenderDrawColor(renderer_, bg.r, bg.g, bg.b, 255);
    SDL_RenderClear(renderer_);
    const int right = inside.x + inside.w, bottom = inside.y + inside.h;
    const SDL_Rect bars[4] = {{0, 0, out_w, inside.y},
                              {0, bottom, out_w, out_h - bottom},
                              {0, inside.y, inside.x, inside.h},
                              {right, inside.y, out_w - right, inside.h}};
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    for (const SDL_Rect& bar : bars)
      if (bar.w > 0 && bar.h > 0) SDL_RenderFillRect(renderer_, &bar);
    SDL_RenderSetClipRect(renderer_, &inside);
  } else {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderSetClipRect(renderer_, &inside);
    SDL_SetRenderDrawColor(renderer_, bg.r, bg.g, bg.b, bg.a);
    SDL_RenderFillRect(renderer_, &inside);
  }
  clip_whole_ = inside;
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  clip_ = {static_cast<float>(inside.x), static_cast<float>(inside.y), static_cast<float>(inside.w),
           static_cast<float>(inside.h)};

  const float unit = canvas_per_unit(view.camera);
  for (const draw_item& item : view.items) {
    const vec2 centre = item.canvas ? item.center : world_to_canvas(view.camera, item.center);
    const float k = (item.canvas ? 1.0f : unit) * box.scale;  // output pixels per item unit
    const vec2 c = box.to_output(centre);
    const vec2 s{item.size.x * k, item.size.y * k};
    // Text height: reference pixels on the canvas, scene units in the world.
    const float px = item.text_size * k;
    // The game may set any number: what would land far off (or nowhere) is
    // left out rather than handed to the rasteriser.
    if (!sane(c) || !sane(s) || !(std::abs(px) < max_output)) continue;
    const float angle = std::isfinite(item.rotation) ? item.rotation : 0.0f;
    const float corner = std::isfinite(item.corner) ? std::max(item.corner * k, 0.0f) : 0.0f;
    // What cannot reach the canvas, however it is turned, is not drawn at all
    // (labels are checked once their text's size is known).
    if (item.kind != draw_item::what::label && !within_clip(c, 0.5f * std::hypot(s.x, s.y)))
      continue;
    switch (item.kind) {
      case draw_item::what::sprite:
        draw_sprite(item, c, s, angle);
        break;
      case draw_item::what::shape:
        draw_shape(item.form, c, s, corner, angle, item.color);
        break;
      case draw_item::what::label:
        if (item.outline.a > 0.0f) {
          // The rim: the text in the outline's colour, a sixteenth of its height around it.
          const float r = std::max(1.5f, px / 16.0f);
          if (angle == 0.0f && draw_outlined_label(item, px, r, c, s)) break;
          for (int i = 0; i < 8; ++i) {
            const float a = static_cast<float>(i) * std::numbers::pi_v<float> / 4.0f;
            draw_label(item.text, px, item.outline, item.alignment,
                       {c.x + r * std::cos(a), c.y + r * std::sin(a)}, s, angle);
          }
        }
        draw_label(item.text, px, item.color, item.alignment, c, s, angle);
        break;
      case draw_item::what::slider:
        draw_slider(item, c, s, box.scale, angle);
        break;
    }
  }
  if (!view.overlay.empty()) {
    const float px = 20.0f * box.scale;
    const vec2 c = box.to_output({110.0f, 20.0f});
    draw_shape(shape_form::panel, c, {200.0f * box.scale, 30.0f * box.scale}, 6.0f * box.scale,
               0.0f, {0.0f, 0.0f, 0.0f, 0.6f});
    draw_label(view.overlay, px, {1.0f, 1.0f, 0.4f, 1.0f}, text_align::center, c,
               {200.0f * box.scale, 30.0f * box.scale}, 0.0f);
  }
  SDL_RenderSetClipRect(renderer_, nullptr);

  evict_unused(sprites_, frame_, keep_unused_frames, 128);
  evict_unused(outlined_, frame_, keep_unused_frames, 64);
  std::erase_if(trims_, [this](const auto& kept) { return !sprites_.count(kept.first); });
  text_.evict(frame_, keep_unused_frames);
}

}  // namespace engine
