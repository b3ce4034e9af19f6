// What draws a frame and gathers input: a window, an offscreen renderer or a
// null one headless. Implementations live in present/.
#pragma once

#include <string>

#include "platform/runtime/frame_view.h"
#include "platform/runtime/input.h"

namespace engine {

class presenter {
 public:
  virtual ~presenter() = default;
  virtual void poll(input_events& ev) = 0;
  virtual void draw(const frame_view& view) = 0;
  // Writes the last drawn frame as PNG; false with `error` set when it cannot.
  virtual bool screenshot(const std::string& path, std::string& error) = 0;
  virtual bool has_window() const = 0;
  // Full screen or windowed; nothing happens without a window or when it
  // already is so.
  virtual void set_fullscreen(bool /*on*/) {}
};

}  // namespace engine
