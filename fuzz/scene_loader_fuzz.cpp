// libFuzzer target: any bytes as a scene file, loaded with the whole game's
// classes. A load either fails with errors that name the file and a place,
// or the scene loads and runs a few frames. Seed it with assets/scenes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "game_classes.h"
#include "platform/runtime/runtime.h"

namespace {

engine::runtime& the_game() {
  static engine::runtime* rt = [] {
    const char* env = std::getenv("ALIFTAXI_ASSETS");
    auto* r = new engine::runtime(game::game_classes(), {env ? env : "assets", 1});
    r->set_log_sink([](const std::string&) {});
    return r;
  }();
  return *rt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  engine::runtime& rt = the_game();
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<engine::load_error> errors;
  if (rt.load_scene_json("fuzz.json", text, errors)) {
    for (int i = 0; i < 5; ++i) rt.frame(1.0 / 60.0);
    return 0;
  }
  if (errors.empty()) std::abort();  // refused without a reason
  for (const auto& e : errors)
    if (e.file != "fuzz.json" || (e.path.empty() && e.line <= 0) || e.message.empty()) std::abort();
  return 0;
}
