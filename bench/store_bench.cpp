// Cost of the end-of-frame store commit: with K changed keys, and with none
// (which must touch no file: writes per minute of frames at 60 per second).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "data_folder.h"
#include "platform/store/store.h"

namespace {

std::vector<std::string> key_names(int n) {
  std::vector<std::string> keys;
  for (int i = 0; i < n; ++i) keys.push_back("key" + std::to_string(i));
  return keys;
}

void store_commit_changed(benchmark::State& state) {
  data_folder dir;
  auto s = engine::open_store(dir.path.string(), [](const std::string&) {});
  const auto keys = key_names(static_cast<int>(state.range(0)));
  std::int32_t v = 0;
  const std::uint64_t before = s->writes();
  for (auto _ : state) {
    ++v;
    for (const auto& k : keys) s->set_int(k, v);
    benchmark::DoNotOptimize(s->commit());
  }
  state.counters["keys"] = static_cast<double>(keys.size());
  state.counters["writes_per_commit"] =
      static_cast<double>(s->writes() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(store_commit_changed)
    ->Name("store_commit/changed")
    ->Arg(1)
    ->Arg(10)
    ->Arg(100)
    ->Unit(benchmark::kMicrosecond);

// Every frame writes the same values again, as components that store their
// figures each frame do; a minute at 60 frames per second.
void store_commit_unchanged(benchmark::State& state) {
  data_folder dir;
  auto s = engine::open_store(dir.path.string(), [](const std::string&) {});
  const auto keys = key_names(20);
  for (const auto& k : keys) s->set_int(k, 7);
  s->commit();
  const std::uint64_t before = s->writes();
  std::uint64_t frames = 0;
  for (auto _ : state) {
    for (const auto& k : keys) s->set_int(k, 7);
    benchmark::DoNotOptimize(s->commit());
    ++frames;
  }
  state.counters["writes_per_minute"] =
      static_cast<double>(s->writes() - before) * 3600.0 / static_cast<double>(frames);
}
BENCHMARK(store_commit_unchanged)->Name("store_commit/unchanged")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
