/*
 * Turns label text into textures. get() looks a label up by text, size and colour; on a miss
 * render() cuts each line into script runs, pieces() gives each stretch a font that has its
 * glyphs, and the joined surface is uploaded. Fonts are opened on first use and stay open until
 * the destructor, while labels go by evict() or drop(). font_arrived() only bumps a counter, which
 * get() and missing_glyphs() compare with their own copy before working.
 */
#include "platform/present/text.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <vector>

namespace engine {
namespace {

const char* script_name(script kind) {
  switch (kind) {
    case script::arabic:
      return "arabic";
    case script::japanese:
      return "japanese";
    case script::latin:
      break;
  }
  return "latin";
}

std::atomic<font_request_fn> font_request{nullptr};
// Shared by every text_cache; each compares it with its own arrivals_seen_, so one arrival reaches
// them all.
std::atomic<unsigned> font_arrivals{0};

// Starts with one line, so empty text still gives one empty line and "a\n" gives "a" and an empty
// line.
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

void set_font_request(font_request_fn request) { font_request = request; }
void font_arrived() { ++font_arrivals; }

// When the library cannot start, ttf_ stays null: font() then returns null, no piece is made and
// labels draw nothing.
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
  // Destroys textures, so the renderer must still exist here.
  drop();
  // fonts_ has entries only when ttf_ is set, so the loop needs no null check. Fonts must close
  // before TTF_Quit.
  for (auto& [_, f] : fonts_) ttf_->TTF_CloseFont(f);
  if (ttf_) ttf_->TTF_Quit();
}

// Open fonts are kept per face and size, but a failure is remembered per face, so one bad file is
// not tried again at every size.
TTF_Font* text_cache::font(face which, int px) {
  auto key = std::make_pair(which, px);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  if (!ttf_ || missing_font_[which]) return nullptr;
  const std::string name = script_name(which.kind);
  const std::string path = fonts_dir_ + (which.names ? "/names/" : "/") + name + ".ttf";
  // Through SDL_RWops so the same code reads fonts from an Android package.
  SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
  // The 1 hands the stream to SDL2_ttf, which closes it even when opening fails.
  TTF_Font* f = file ? ttf_->TTF_OpenFontRW(file, 1, px) : nullptr;
  if (!f) {
    missing_font_[which] = true;
    const font_request_fn request = font_request;
    // Only an absent file is requested; one that opens but does not load as a font is logged
    // below.
    if (!file && which.names && request) {
      // Drawn with boxes until it arrives; asked for once.
      if (!requested_[which]) request(path.c_str(), ("names-" + name + ".ttf").c_str());
      // Unlike missing_font_, this is not cleared by an arrival, so a face that is still absent is
      // not asked for twice.
      requested_[which] = true;
      return nullptr;
    }
    log_("text: cannot open font " + path + ": " + (file ? TTF_GetError() : SDL_GetError()));
    return nullptr;
  }
  if (which.kind == script::arabic) {
    // HarfBuzz shapes Arabic (joined forms, right to left) only when told so.
    ttf_->TTF_SetFontDirection(f, TTF_DIRECTION_RTL);
    ttf_->TTF_SetFontScriptName(f, "Arab");
  }
  fonts_.emplace(key, f);
  return f;
}

// Pieces keep the order of the run's text. `missing` may be null, and is added to, not reset.
std::vector<text_cache::piece> text_cache::pieces(const text_run& run, int px, int* missing) {
  TTF_Font* own = font({run.kind, false}, px);
  auto has = [&](TTF_Font* f, char32_t c) { return f && ttf_->TTF_GlyphIsProvided32(f, c); };
  std::vector<char32_t> chars;
  for (std::size_t at = 0; at < run.text.size();) chars.push_back(decode_utf8(run.text, at));
  std::vector<piece> out;
  if (run.kind == script::arabic) {
    // Arabic letters join across the run, so one font draws all of it: the
    // names set when the game's own cut lacks any of them (hamza forms,
    // harakat, Persian and Urdu letters).
    TTF_Font* f = own;
    if (!std::all_of(chars.begin(), chars.end(), [&](char32_t c) { return has(own, c); }))
      if (TTF_Font* names = font({script::arabic, true}, px)) f = names;
    if (missing)
      *missing += static_cast<int>(
          std::count_if(chars.begin(), chars.end(), [&](char32_t c) { return !has(f, c); }));
    if (f) out.push_back({f, run.text});
    return out;
  }
  // Decodes a second time to learn which bytes each character took, so the original bytes can be
  // copied.
  std::size_t at = 0;
  for (char32_t c : chars) {
    const std::size_t from = at;
    decode_utf8(run.text, at);
    TTF_Font* f = own;
    if (c == U' ' && !out.empty()) {
      f = out.back().font;  // a space never splits a run
    } else if (!has(own, c)) {
      // names_script goes by the character, not the run, so a kanji and an accented letter may
      // each bring in their own names font.
      bool covered = false;
      const script kind = names_script(c, covered);
      TTF_Font* names = covered ? font({kind, true}, px) : nullptr;
      if (has(names, c))
        f = names;
      else if (missing)
        ++*missing;
    }
    // With no font at all the character is dropped; with only `own` it stays and shows as a box.
    if (!f) continue;
    if (out.empty() || out.back().font != f) out.push_back({f, ""});
    out.back().text.append(run.text, from, at - from);
  }
  return out;
}

int text_cache::missing_glyphs(const std::string& text, int px) {
  catch_up_arrivals();
  int missing = 0;
  for (const std::string& words : lines_of(text)) {
    const std::vector<text_run> runs = split_runs(words);
    // Uses the same scaled sizes as render(), since fonts are opened per size.
    for (const text_run& run : runs)
      pieces(run, static_cast<int>(std::lround(px * run_scale(runs, run))), &missing);
  }
  return missing;
}

// A names font arrived since the last label: labels drawn with boxes are
// drawn again, and fonts still missing may now open.
void text_cache::catch_up_arrivals() {
  // Read once, so an arrival during this call is noticed at the next one.
  const unsigned arrivals = font_arrivals;
  if (arrivals == arrivals_seen_) return;
  arrivals_seen_ = arrivals;
  // Only names faces can arrive later; a failure of the game's own fonts stays remembered.
  std::erase_if(missing_font_, [](const auto& entry) { return entry.first.names; });
  drop();
}

// One surface for the whole label: lines stacked, each line's runs side by
// side on a common baseline.
SDL_Surface* text_cache::render(const std::string& text, int px, SDL_Color color) {
  struct drawn {
    SDL_Surface* surface;
    int ascent;
  };
  struct line {
    std::vector<drawn> pieces;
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
      const int run_px = static_cast<int>(std::lround(px * run_scale(runs, run)));
      for (const piece& p : pieces(run, run_px, nullptr)) {
        // Measured before drawing, so a piece that fails to render still counts towards the line's
        // height.
        l.ascent = std::max(l.ascent, ttf_->TTF_FontAscent(p.font));
        l.height = std::max(l.height, ttf_->TTF_FontLineSkip(p.font));
        SDL_Surface* s = ttf_->TTF_RenderUTF8_Blended(p.font, p.text.c_str(), color);
        if (!s) continue;
        l.pieces.push_back({s, ttf_->TTF_FontAscent(p.font)});
        l.width += s->w;
      }
    }
    if (l.height == 0) l.height = px;  // an empty line still takes its place
    width = std::max(width, l.width);
    height += l.height;
    lines.push_back(std::move(l));
  }
  SDL_Surface* out = nullptr;
  // Zero width means nothing was drawn; the null result becomes a cached label without a texture.
  if (width > 0 && height > 0)
    out = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  // Clear pixels carry the text colour, so filtering at glyph edges does not mix in black.
  if (out) SDL_FillRect(out, nullptr, SDL_MapRGBA(out->format, color.r, color.g, color.b, 0));
  int y = 0;
  for (line& l : lines) {
    int x = 0;
    for (drawn& p : l.pieces) {
      // The pieces are freed below even when `out` could not be made.
      if (out) {
        // Lowers smaller fonts to the shared baseline: with ascents 40 and 30, the second piece
        // starts 10 pixels further down.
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

// The pointer leads into labels_ and holds until evict(), drop() or a later get() that notices a
// font arrival.
const cached_texture* text_cache::get(const std::string& text, int px, SDL_Color color,
                                      std::uint64_t frame) {
  if (text.empty()) return nullptr;
  catch_up_arrivals();
  px = std::clamp(px, 1, 512);
  char tail[48];
  // The separator keeps text that ends in digits apart from the size: "A1" at 2 px and "A" at 12
  // px get different keys.
  std::snprintf(tail, sizeof tail, "\x1f%d\x1f%02x%02x%02x", px, color.r, color.g, color.b);
  const std::string key = text + tail;
  auto it = labels_.find(key);
  if (it == labels_.end()) {
    cached_texture made;
    ++made_;
    if (SDL_Surface* s = render(text, px, color)) made = texture_from_surface(renderer_, s);
    // A failed label is stored too, so it is not rendered again each frame.
    it = labels_.emplace(key, made).first;
  }
  it->second.last_used = frame;
  return it->second.texture ? &it->second : nullptr;
}

// True when no pixel of `s` lets anything through (no alpha channel, or
// every alpha at its full value). Only 32-bit pixels are read.
static bool all_opaque(SDL_Surface* s) {
  const Uint32 amask = s->format->Amask;
  // A palette may hold transparent colours, so such a surface is not called opaque.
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
  // The pixels must be read before the surface is freed below.
  made.opaque = all_opaque(s);
  made.texture = SDL_CreateTextureFromSurface(renderer, s);
  made.w = s->w;
  made.h = s->h;
  SDL_FreeSurface(s);
  if (made.texture) SDL_SetTextureBlendMode(made.texture, SDL_BLENDMODE_BLEND);
  return made;
}

// An entry stays when its last use is at or after a threshold. At frame 1000 with keep 100 that is
// 900; too many entries can only raise it.
void evict_unused(std::map<std::string, cached_texture>& cache, std::uint64_t frame,
                  std::uint64_t keep, std::size_t cap) {
  // Avoids unsigned wrap-around in the first frames.
  std::uint64_t oldest_kept = frame > keep ? frame - keep : 0;
  if (cache.size() > cap) {
    std::vector<std::uint64_t> uses;
    for (auto& [_, t] : cache) uses.push_back(t.last_used);
    // Puts the cap-th most recent use at its sorted place: with 600 entries and a cap of 512 that
    // is index 88. Entries that tie with it stay, so the cache may end above the cap.
    std::nth_element(uses.begin(), uses.end() - cap, uses.end());
    // Never above the current frame, so labels drawn in it survive even when they alone exceed the
    // cap.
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

// Fonts stay open, so labels can be made again at once; pointers from get() become invalid.
void text_cache::drop() {
  for (auto& [_, t] : labels_)
    if (t.texture) SDL_DestroyTexture(t.texture);
  labels_.clear();
}

}  // namespace engine
