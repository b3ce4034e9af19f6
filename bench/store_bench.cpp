// Cost of the end-of-frame store commit: with K changed keys, and with none
// (which must touch no file: writes per minute of frames at 60 per second).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "data_folder.h"
#include "kit/store_testing.h"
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

// The open check: integrity_check alone, and the whole open (the check, every
// row's checksum, the switch to WAL), on a store of N keys closed cleanly.
// The game's own store holds about 40 keys.
void store_integrity_check(benchmark::State& state) {
  data_folder dir;
  {
    auto s = engine::open_store(dir.path.string(), [](const std::string&) {});
    for (const auto& k : key_names(static_cast<int>(state.range(0)))) s->set_int(k, 7);
    s->commit();
  }
  const std::string file = (dir.path / "progress.db").string();
  for (auto _ : state) benchmark::DoNotOptimize(engine::store_testing::integrity_check(file));
  state.counters["keys"] = static_cast<double>(state.range(0));
  state.counters["file_KiB"] = dir.bytes() / 1024.0;
}
BENCHMARK(store_integrity_check)
    ->Name("store_open/integrity_check")
    ->Arg(40)
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond);

void store_open_whole(benchmark::State& state) {
  data_folder dir;
  {
    auto s = engine::open_store(dir.path.string(), [](const std::string&) {});
    for (const auto& k : key_names(static_cast<int>(state.range(0)))) s->set_int(k, 7);
    s->commit();
  }
  for (auto _ : state) {
    auto s = engine::open_store(dir.path.string(), [](const std::string&) {});
    benchmark::DoNotOptimize(s->keys().size());
  }
  state.counters["keys"] = static_cast<double>(state.range(0));
}
BENCHMARK(store_open_whole)
    ->Name("store_open/whole")
    ->Arg(40)
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond);

// A checkpoint after N one-key commits (the app's on going to the
// background, and the store's own every 30 s of committing play).
void store_checkpoint(benchmark::State& state) {
  data_folder dir;
  auto s = engine::open_store(dir.path.string(), [](const std::string&) {});
  std::int32_t v = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < state.range(0); ++i) {
      s->set_int("playtoken", ++v);
      s->commit();
    }
    state.ResumeTiming();
    benchmark::DoNotOptimize(s->checkpoint());
  }
  state.counters["commits_before"] = static_cast<double>(state.range(0));
}
BENCHMARK(store_checkpoint)
    ->Name("store_checkpoint")
    ->Arg(100)
    ->Iterations(40)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
