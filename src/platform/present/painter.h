// Draws a frame_view with any SDL renderer (a window's or a software one on
// a surface): letterbox, camera, sprites, shapes, labels, sliders, overlay.
#pragma once

#include <SDL.h>

#include <map>
#include <string>
#include <vector>

#include "platform/present/text.h"
#include "platform/present/viewport.h"

namespace engine {

class painter {
 public:
  painter(SDL_Renderer* renderer, std::string assets_dir, log_fn log);
  ~painter();
  painter(const painter&) = delete;
  painter& operator=(const painter&) = delete;

  // Draws the whole output of `out_w` x `out_h` pixels (bars included).
  void paint(const frame_view& view, int out_w, int out_h);
  // The renderer lost its textures (device or targets reset).
  void drop_caches();
  std::size_t cached_sprites() const { return sprites_.size(); }
  std::size_t cached_labels() const { return text_.size(); }
  std::uint64_t sprites_made() const { return sprites_made_; }
  std::uint64_t labels_made() const { return text_.made(); }
  // Pixels held by the sprite and outlined-label textures now.
  std::uint64_t texture_pixels() const;

  // Where a sprite's texture lies within its whole picture, which is
  // `full_w` x `full_h` pixels (see-through margins are left out), and its
  // pieces in texture pixels: those every pixel of which covers what is
  // under it, and those that must be blended; wholly clear ones are neither.
  struct trim {
    int x = 0, y = 0;
    int full_w = 0, full_h = 0;
    std::vector<SDL_Rect> solid, blended;
  };

 private:
  // `key_out`, when given, gets the cache key (for the sprite's trim).
  const cached_texture* sprite_texture(const std::string& art, int w, int h,
                                       const std::string** key_out = nullptr);
  void sample(SDL_Texture* texture, SDL_ScaleMode mode);
  void draw_sprite(const draw_item& item, vec2 c, vec2 s, float angle);
  void draw_shape(shape_form form, vec2 c, vec2 s, float corner, float angle, rgba color);
  void draw_upright_box(vec2 c, float hw, float hh, float corner, rgba color);
  void draw_label(const std::string& text, float px, rgba color, text_align alignment, vec2 c,
                  vec2 s, float angle);
  // Text with its rim, as one texture drawn once per text, size and colours
  // (nine copies of the text each frame else); false when this renderer
  // cannot draw it so, and the label is drawn copy by copy.
  bool draw_outlined_label(const draw_item& item, float px, float rim, vec2 c, vec2 s);
  void draw_slider(const draw_item& item, vec2 c, vec2 s, float scale, float angle);
  // A circle of `reach` output pixels about `c` meets the canvas area.
  bool within_clip(vec2 c, float reach) const;

  SDL_Renderer* renderer_;
  std::string art_dir_;
  log_fn log_;
  text_cache text_;
  std::map<std::string, cached_texture> sprites_;
  std::map<std::string, trim> trims_;
  std::map<std::string, cached_texture> outlined_;  // premultiplied text with its rim
  bool no_outlined_ = false;  // the renderer has no target textures or premultiplied blending  //
                              // by the key of sprites_; none when nothing was left out
  std::map<std::string, bool> warned_;
  bool no_image_library_said_ = false;  // said once, not once per art
  std::uint64_t frame_ = 0;
  SDL_FRect clip_{0.0f, 0.0f, 0.0f, 0.0f};
  SDL_Rect clip_whole_{
      0, 0, 0,
      0};  // the same, as set on the renderer  // this frame's canvas area in output pixels
  std::uint64_t sprites_made_ = 0;
};

// Clamps a colour channel kept as set to a byte.
Uint8 channel(float v);

}  // namespace engine
