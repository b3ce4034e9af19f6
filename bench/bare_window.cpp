// The least an SDL2 program does to show a frame: the window the game opens
// (1280x720, the same flags and hints, an accelerated renderer with vsync or
// else the software one), one look at the event queue, one cleared frame presented.
// It says "presented" on standard output then, for the start-up benchmark
// to time against the game.
#include <SDL.h>

#include <cstdio>

int main(int, char**) {
  SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("Alif Taxi", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        1280, 720, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  SDL_Renderer* renderer =
      window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC)
             : nullptr;
  if (window && !renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer) {
    std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
    return 1;
  }
  for (SDL_Event e; SDL_PollEvent(&e);) {
  }
  SDL_SetRenderDrawColor(renderer, 26, 26, 31, 255);
  SDL_RenderClear(renderer);
  SDL_RenderPresent(renderer);
  std::printf("presented\n");
  std::fflush(stdout);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
