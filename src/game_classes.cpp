/*
 * Builds one registry from the five modules on the first call; later calls return that same
 * object.
 */
#include "game_classes.h"

namespace game {

const engine::registry& game_classes() {
  static const engine::registry classes = [] {
    engine::registry r;
    register_shell(r);
    register_letters(r);
    register_taxi(r);
    register_extras(r);
    register_sandbox(r);
    return r;
  }();
  return classes;
}

}  // namespace game
