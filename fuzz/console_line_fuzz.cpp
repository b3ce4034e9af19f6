// libFuzzer target: any bytes as a console line. The word splitter must
// read back what quote_word writes, and the console over the sandbox scene
// answers every line with at most one line, an error changing nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "game_classes.h"
#include "platform/console/console.h"
#include "platform/console/words.h"
#include "platform/runtime/runtime.h"
#include "platform/services/local_services.h"
#include "platform/store/store.h"

namespace {

struct session {
  engine::local_services services{{}, [](const std::string&) {}};
  engine::runtime rt{
      game::game_classes(),
      {std::getenv("ALIFTAXI_ASSETS") ? std::getenv("ALIFTAXI_ASSETS") : "assets", 1}};
  std::unique_ptr<engine::console> con;
  session() {
    rt.set_log_sink([](const std::string&) {});
    rt.set_store(engine::make_memory_store());
    rt.set_services(services.interfaces());
    con = std::make_unique<engine::console>(rt, &services);
    con->execute("load sandbox");
    con->execute("frame 2");
  }
  std::string state() {
    std::string s;
    for (const char* q : {"scene", "speed", "list", "store keys"})
      s += con->execute(q).value_or("") + "\n";
    return s;
  }
};

session& the_session() {
  static session* s = new session;  // left for the process to end: no teardown between inputs
  return *s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);

  // Splitting, and quoting each word back, is lossless.
  std::vector<std::string> words;
  std::string why;
  if (engine::split_words(line, words, why)) {
    std::string joined;
    for (const auto& w : words) joined += (joined.empty() ? "" : " ") + engine::quote_word(w);
    std::vector<std::string> again;
    if (!engine::split_words(joined, again, why) || again != words) std::abort();
  }
  engine::glob_match(line, line);

  // Time moves only in frame and run; a fuzzer must not ask for a million frames.
  if (!words.empty() && (words[0] == "frame" || words[0] == "run" || words[0] == "quit")) return 0;
  session& s = the_session();
  const std::string before = s.state();
  const auto answer = s.con->execute(line);
  if (answer && answer->find('\n') != std::string::npos) std::abort();
  if (answer && answer->rfind("error: ", 0) == 0 && s.state() != before) std::abort();
  if (s.rt.scene_name() != "sandbox") s.con->execute("load sandbox");
  return 0;
}
