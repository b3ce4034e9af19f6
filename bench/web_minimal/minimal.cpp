// The smallest SDL2 page: a window and its renderer on the page's canvas, one
// frame cleared and presented from the browser's loop, then the same
// first-frame hook the game calls. The start-up row compares the game's first
// drawn frame with this one's (same SDL2 build, same Chromium, same server).
#include <SDL.h>
#include <emscripten.h>

namespace {
SDL_Renderer* renderer = nullptr;
bool drawn = false;

void one_frame() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
  }
  SDL_SetRenderDrawColor(renderer, 26, 28, 41, 255);
  SDL_RenderClear(renderer);
  SDL_RenderPresent(renderer);
  if (!drawn) {
    drawn = true;
    EM_ASM({
      if (Module.aliftaxiFirstFrame) Module.aliftaxiFirstFrame();
    });
  }
}
}  // namespace

int main(int, char**) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* window = SDL_CreateWindow("minimal", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        1280, 720, SDL_WINDOW_RESIZABLE);
  if (!window) return 1;
  renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
  if (!renderer) return 1;
  emscripten_set_main_loop(one_frame, 0, false);
  return 0;
}
