// A colour. Includes nothing of ours.
#pragma once

namespace engine {

// Colour channels as set, never clamped; drawing clamps them to 0..1.
struct rgba {
  float r = 1.0f;
  float g = 1.0f;
  float b = 1.0f;
  float a = 1.0f;
};

}  // namespace engine
