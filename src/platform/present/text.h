// Labels rendered to textures with SDL2_ttf, once per text, size and colour,
// and kept while they are drawn. Engine-internal: includes SDL.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/present/font_request.h"
#include "platform/present/sdl_libraries.h"
#include "platform/present/sdl_presenter.h"
#include "platform/present/writing_systems.h"

namespace engine {

struct cached_texture {
  SDL_Texture* texture = nullptr;  // null when nothing could be made (kept so it is not retried)
  int w = 0;
  int h = 0;
  std::uint64_t last_used = 0;
  bool opaque = false;  // every pixel fully opaque: may be copied without blending
};

// A texture (blending by alpha) of the size of `s`, which is freed; its
// texture is null when the renderer could not make one.
cached_texture texture_from_surface(SDL_Renderer* renderer, SDL_Surface* s);

// Drops textures not drawn in the last `keep` frames, and the least recently
// drawn beyond `cap` entries (a picture resized every frame must not fill
// memory); what this frame drew stays.
void evict_unused(std::map<std::string, cached_texture>& cache, std::uint64_t frame,
                  std::uint64_t keep, std::size_t cap);

class text_cache {
 public:
  text_cache(SDL_Renderer* renderer, std::string fonts_dir, log_fn log);
  ~text_cache();
  text_cache(const text_cache&) = delete;
  text_cache& operator=(const text_cache&) = delete;

  // The label's texture at `px` output pixels high; null when it draws nothing.
  const cached_texture* get(const std::string& text, int px, SDL_Color color, std::uint64_t frame);
  // Drops what was not used in the last `frames` frames.
  void evict(std::uint64_t frame, std::uint64_t frames);
  // The renderer lost its textures.
  void drop();
  std::size_t size() const { return labels_.size(); }
  std::uint64_t made() const { return made_; }
  // Characters of `text` that no font at hand draws (they show as boxes).
  int missing_glyphs(const std::string& text, int px);

 private:
  // The game's own cut of a script's font, or (names) the set with every
  // letter of it, which is opened only when a label needs it.
  struct face {
    script kind = script::latin;
    bool names = false;
    auto operator<=>(const face&) const = default;
  };
  struct piece {
    TTF_Font* font;
    std::string text;
  };
  TTF_Font* font(face which, int px);
  // A run cut into pieces, each drawn with a font that has its glyphs;
  // `missing` counts characters that none has.
  std::vector<piece> pieces(const text_run& run, int px, int* missing);
  void catch_up_arrivals();
  SDL_Surface* render(const std::string& text, int px, SDL_Color color);

  SDL_Renderer* renderer_;
  std::string fonts_dir_;
  log_fn log_;
  const font_library* ttf_ = nullptr;  // null when SDL2_ttf could not be opened or started
  std::map<std::pair<face, int>, TTF_Font*> fonts_;
  std::map<face, bool> missing_font_;
  std::map<face, bool> requested_;
  unsigned arrivals_seen_ = 0;
  std::map<std::string, cached_texture> labels_;
  std::uint64_t made_ = 0;
};

}  // namespace engine
