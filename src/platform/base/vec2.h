// A point or size in scene units or canvas pixels. Includes nothing of ours.
#pragma once

namespace engine {

struct vec2 {
  float x = 0.0f;
  float y = 0.0f;
};

}  // namespace engine
