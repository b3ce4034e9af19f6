#include "platform/present/text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace engine {
namespace {

const char* font_file(script kind) {
  switch (kind) {
    case script::arabic:
      return "arabic.ttf";
    case script::japanese:
      return "japanese.ttf";
    case script::latin:
      break;
  }
  return "latin.ttf";
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines(1);
  for (char c : text) {
    if (c == '\n')
      lines.emplace_back();
    else
      lines.back() += c;
  }
  return lines;
}

}  // namespace

text_cache::text_cache(SDL_Renderer* renderer, std::string fonts_dir, log_fn log)
    : renderer_(renderer), fonts_dir_(std::move(fonts_dir)), log_(std::move(log)) {
  std::string why;
  const font_library* lib = font_lib(&why);
  if (lib && lib->TTF_Init() == 0)
    ttf_ = lib;
  else
    log_("text: cannot start SDL2_ttf: " + (lib ? std::string(TTF_GetError()) : why));
}

text_cache::~text_cache() {
  drop();
  for (auto& [_, f] : fonts_) ttf_->TTF_CloseFont(f);
  if (ttf_) ttf_->TTF_Quit();
}

TTF_Font* text_cache::font(script kind, int px) {
  auto key = std::make_pair(kind, px);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  if (!ttf_ || missing_font_[kind]) return nullptr;
  const std::string path = fonts_dir_ + "/" + font_file(kind);
  // Through SDL_RWops so the same code reads fonts from an Android package.
  SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
  TTF_Font* f = file ? ttf_->TTF_OpenFontRW(file, 1, px) : nullptr;
  if (!f) {
    missing_font_[kind] = true;
    log_("text: cannot open font " + path + ": " + (file ? TTF_GetError() : SDL_GetError()));
    return nullptr;
  }
  if (kind == script::arabic) {
    // HarfBuzz shapes Arabic (joined forms, right to left) only when told so.
    ttf_->TTF_SetFontDirection(f, TTF_DIRECTION_RTL);
    ttf_->TTF_SetFontScriptName(f, "Arab");
  }
  fonts_.emplace(key, f);
  return f;
}

// One surface for the whole label: lines stacked, each line's runs side by
// side on a common baseline.
SDL_Surface* text_cache::render(const std::string& text, int px, SDL_Color color) {
  struct piece {
    SDL_Surface* surface;
    int ascent;
  };
  struct line {
    std::vector<piece> pieces;
    int width = 0;
    int ascent = 0;
    int height = 0;
  };
  std::vector<line> lines;
  int width = 0;
  int height = 0;
  for (const std::string& words : lines_of(text)) {
    line l;
    const std::vector<text_run> runs = split_runs(words);
    for (const text_run& run : runs) {
      TTF_Font* f = font(run.kind, static_cast<int>(std::lround(px * run_scale(runs, run))));
      if (!f) continue;
      l.ascent = std::max(l.ascent, ttf_->TTF_FontAscent(f));
      l.height = std::max(l.height, ttf_->TTF_FontLineSkip(f));
      SDL_Surface* s = ttf_->TTF_RenderUTF8_Blended(f, run.text.c_str(), color);
      if (!s) continue;
      l.pieces.push_back({s, ttf_->TTF_FontAscent(f)});
      l.width += s->w;
    }
    if (l.height == 0) l.height = px;  // an empty line still takes its place
    width = std::max(width, l.width);
    height += l.height;
    lines.push_back(std::move(l));
  }
  SDL_Surface* out = nullptr;
  if (width > 0 && height > 0)
    out = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (out) SDL_FillRect(out, nullptr, SDL_MapRGBA(out->format, color.r, color.g, color.b, 0));
  int y = 0;
  for (line& l : lines) {
    int x = 0;
    for (piece& p : l.pieces) {
      if (out) {
        SDL_Rect at{x, y + l.ascent - p.ascent, p.surface->w, p.surface->h};
        SDL_SetSurfaceBlendMode(p.surface, SDL_BLENDMODE_NONE);  // runs never overlap
        SDL_BlitSurface(p.surface, nullptr, out, &at);
      }
      x += p.surface->w;
      SDL_FreeSurface(p.surface);
    }
    y += l.height;
  }
  return out;
}

const cached_texture* text_cache::get(const std::string& text, int px, SDL_Color color,
                                      std::uint64_t frame) {
  if (text.empty()) return nullptr;
  px = std::clamp(px, 1, 512);
  char tail[48];
  std::snprintf(tail, sizeof tail, "\x1f%d\x1f%02x%02x%02x", px, color.r, color.g, color.b);
  const std::string key = text + tail;
  auto it = labels_.find(key);
  if (it == labels_.end()) {
    cached_texture made;
    ++made_;
    if (SDL_Surface* s = render(text, px, color)) made = texture_from_surface(renderer_, s);
    it = labels_.emplace(key, made).first;
  }
  it->second.last_used = frame;
  return it->second.texture ? &it->second : nullptr;
}

// True when no pixel of `s` lets anything through (no alpha channel, or
// every alpha at its full value). Only 32-bit pixels are read.
static bool all_opaque(SDL_Surface* s) {
  const Uint32 amask = s->format->Amask;
  if (amask == 0) return s->format->palette == nullptr;
  if (s->format->BytesPerPixel != 4 || SDL_LockSurface(s) != 0) return false;
  bool opaque = true;
  for (int y = 0; y < s->h && opaque; ++y) {
    const auto* row =
        reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x)
      if ((row[x] & amask) != amask) {
        opaque = false;
        break;
      }
  }
  SDL_UnlockSurface(s);
  return opaque;
}

cached_texture texture_from_surface(SDL_Renderer* renderer, SDL_Surface* s) {
  cached_texture made;
  made.opaque = all_opaque(s);
  made.texture = SDL_CreateTextureFromSurface(renderer, s);
  made.w = s->w;
  made.h = s->h;
  SDL_FreeSurface(s);
  if (made.texture) SDL_SetTextureBlendMode(made.texture, SDL_BLENDMODE_BLEND);
  return made;
}

void evict_unused(std::map<std::string, cached_texture>& cache, std::uint64_t frame,
                  std::uint64_t keep, std::size_t cap) {
  std::uint64_t oldest_kept = frame > keep ? frame - keep : 0;
  if (cache.size() > cap) {
    std::vector<std::uint64_t> uses;
    for (auto& [_, t] : cache) uses.push_back(t.last_used);
    std::nth_element(uses.begin(), uses.end() - cap, uses.end());
    oldest_kept = std::max(oldest_kept, std::min(uses[uses.size() - cap], frame));
  }
  std::erase_if(cache, [&](auto& entry) {
    if (entry.second.last_used >= oldest_kept) return false;
    if (entry.second.texture) SDL_DestroyTexture(entry.second.texture);
    return true;
  });
}

void text_cache::evict(std::uint64_t frame, std::uint64_t frames) {
  evict_unused(labels_, frame, frames, 512);
}

void text_cache::drop() {
  for (auto& [_, t] : labels_)
    if (t.texture) SDL_DestroyTexture(t.texture);
  labels_.clear();
}

}  // namespace engine
