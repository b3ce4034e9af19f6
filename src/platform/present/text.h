// Labels rendered to textures with SDL2_ttf, once per text, size and colour,
// and kept while they are drawn. Engine-internal: includes SDL.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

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

 private:
  TTF_Font* font(script kind, int px);
  SDL_Surface* render(const std::string& text, int px, SDL_Color color);

  SDL_Renderer* renderer_;
  std::string fonts_dir_;
  log_fn log_;
  const font_library* ttf_ = nullptr;  // null when SDL2_ttf could not be opened or started
  std::map<std::pair<script, int>, TTF_Font*> fonts_;
  std::map<script, bool> missing_font_;
  std::map<std::string, cached_texture> labels_;
  std::uint64_t made_ = 0;
};

}  // namespace engine
