// Frames drawn into a real window: the busiest taxi stage played by the
// scripted player and presented with vsync off, beside a frame that only
// clears the same window (what presenting alone costs), and what each layer
// of the draw list adds on its own.
//
// scripts/bench runs it under a virtual X server (Mesa's software GL there,
// as on many laptops and in the browser's software WebGL), pinned to two
// CPUs. ALIFTAXI_WINDOW_SHOT=DIR also writes each size's last frame there as
// a PNG, so the look can be compared before and after a change.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game_classes.h"
#include "platform/present/sdl_presenter.h"
#include "platform/runtime/runtime.h"
#include "taxi_player.h"

namespace {

constexpr double frame_dt = 1.0 / 60.0;
constexpr int layer_frames = 60;  // frames each layer is drawn alone
using clock_type = std::chrono::steady_clock;

const char* const stage = "kabukityou";  // the busiest taxi stage

double ms_since(clock_type::time_point start) {
  return std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
}

double at_fraction(std::vector<double> v, double f) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(f * static_cast<double>(v.size())))];
}

std::string assets_dir() {
  if (const char* env = std::getenv("ALIFTAXI_ASSETS")) return env;
  return "assets";
}

// One frame drawn and presented, in milliseconds; the window's events are
// taken first, as the game's loop does.
double present(engine::presenter& window, const engine::frame_view& view) {
  engine::input_events ev;
  window.poll(ev);
  const auto start = clock_type::now();
  window.draw(view);
  return ms_since(start);
}

// The layers of a view as the presenter sees them: world layers, then the
// canvas's (the interface), each by its layer number.
std::string layer_name(const engine::draw_item& item) {
  return (item.canvas ? "ui" : "world") + std::to_string(item.layer);
}

void window_frames(benchmark::State& state, int width, int height, double budget_ms) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no DISPLAY: scripts/bench runs this under xvfb-run");
    return;
  }
  engine::runtime_options options;
  options.assets_dir = assets_dir();
  engine::runtime rt(game::game_classes(), options);
  rt.set_log_sink([](const std::string&) {});
  bench::taxi_player player(rt);
  std::vector<engine::load_error> errors;
  if (!rt.load_scene_now(stage, errors)) {
    state.SkipWithError(errors.empty() ? "cannot load the stage" : errors.front().text().c_str());
    return;
  }
  engine::window_options wo;
  wo.assets_dir = assets_dir();
  wo.width = width;
  wo.height = height;
  wo.vsync = false;
  wo.log = [](const std::string&) {};
  std::string error;
  auto window = engine::make_window_presenter(wo, error);
  if (!window) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (int i = 0; i < 60; ++i) {  // the stage under way, its art and text made
    player.decide();
    rt.frame(frame_dt);
    present(*window, rt.view());
  }

  std::vector<double> drawn;
  for (auto _ : state) {
    player.decide();
    rt.frame(frame_dt);
    const double ms = present(*window, rt.view());
    state.SetIterationTime(ms / 1e3);
    drawn.push_back(ms);
  }

  // What the art and text textures of the stage's frames hold (4 bytes a pixel).
  state.counters["texture_MiB"] =
      static_cast<double>(engine::counts_of(*window).texture_pixels) * 4.0 / (1024.0 * 1024.0);

  // The same window cleared to the stage's background and presented.
  const engine::frame_view full = rt.view();
  engine::frame_view empty;
  empty.camera = full.camera;
  empty.background = full.background;
  std::vector<double> cleared;
  for (std::size_t i = 0; i < drawn.size(); ++i) cleared.push_back(present(*window, empty));
  const double clear_median = at_fraction(cleared, 0.5);

  // Each layer alone over the cleared frame: its own cost, beyond the clear.
  std::map<std::string, engine::frame_view> layers;
  for (const engine::draw_item& item : full.items) {
    auto [it, fresh] = layers.try_emplace(layer_name(item), empty);
    it->second.items.push_back(item);
  }
  for (const auto& [name, view] : layers) {
    std::vector<double> ms;
    for (int i = 0; i < layer_frames; ++i) ms.push_back(present(*window, view));
    state.counters["layer_" + name + "_ms"] = std::max(0.0, at_fraction(ms, 0.5) - clear_median);
    state.counters["layer_" + name + "_items"] = static_cast<double>(view.items.size());
  }

  if (const char* dir = std::getenv("ALIFTAXI_WINDOW_SHOT")) {
    present(*window, full);
    std::string why;
    window->screenshot(std::string(dir) + "/window-" + std::to_string(width) + "x" +
                           std::to_string(height) + ".png",
                       why);
  }

  const double p99 = at_fraction(drawn, 0.99);
  state.counters["median_ms"] = at_fraction(drawn, 0.5);
  state.counters["p99_ms"] = p99;
  state.counters["clear_only_median_ms"] = clear_median;
  state.counters["clear_only_p99_ms"] = at_fraction(cleared, 0.99);
  state.counters["items"] = static_cast<double>(full.items.size());
  state.counters["budget_p99_ms"] = budget_ms;
  state.counters["met"] = p99 <= budget_ms;
}

const bool registered = [] {
  // p99 budgets: half a 60 Hz frame at 1280x720, a whole one at 1920x1080.
  for (auto [w, h, budget] : {std::tuple{1280, 720, 8.3}, std::tuple{1920, 1080, 16.7}})
    benchmark::RegisterBenchmark(
        ("game/window/" + std::string(stage) + "/" + std::to_string(w) + "x" + std::to_string(h))
            .c_str(),
        window_frames, w, h, budget)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(600);
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
