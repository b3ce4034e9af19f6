// The least program the headless start-up is set beside: linked to the same
// libraries as the game (so the loader does the same work), it reads the
// first console line and answers "ok", as the game answers `load boot`.
#include <cstdio>

int main() {
  char line[256];
  if (!std::fgets(line, sizeof line, stdin)) return 1;
  std::puts("ok");
  std::fflush(stdout);
  return 0;
}
