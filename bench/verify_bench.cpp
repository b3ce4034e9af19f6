// Verification speed: the shooter fixture's 100 s run replayed by the game's
// --verify in the service's sandbox, one run at a time (one worker), in game
// seconds per wall second. The budget is 100 times real time per worker.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <iterator>

#include "verify/gzip.h"
#include "verify/verify.h"

namespace {

std::string fixture(const std::string& name) {
  std::ifstream in(std::string(ALIFTAXI_REPLAY_FIXTURES) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void verify_shooter_run(benchmark::State& state) {
  rankd::verify_settings s;
  s.game_binary = ALIFTAXI_APP;
  s.game_version = ALIFTAXI_VERSION;
  s.log = [](const std::string&) {};
  rankd::run_claim c;
  c.board = "0";
  c.value = "46";
  c.game_seconds = 100.885;
  c.version = ALIFTAXI_VERSION;
  c.state = fixture("shooter_over.state").substr(6, 16);
  c.recording_gz = rankd::gzip(fixture("shooter_over.rec"));
  double game = 0.0;
  const auto begun = std::chrono::steady_clock::now();
  for (auto _ : state) {
    const rankd::verdict v = rankd::verify_run(s, c);
    if (v.status != rankd::verdict_status::verified) {
      state.SkipWithError(("the fixture was not verified: " + v.reason).c_str());
      return;
    }
    game += c.game_seconds;
  }
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
  const double speed = wall > 0 ? game / wall : 0.0;
  state.counters["game_s_per_wall_s"] = speed;
  state.counters["budget_min_game_s_per_wall_s"] = 100;
  state.counters["met"] = speed >= 100;
  state.SetLabel(std::string("sandbox: ") + rankd::sandbox_in_use(s));
}
BENCHMARK(verify_shooter_run)
    ->Name("ranking/verify/shooter_100s")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
