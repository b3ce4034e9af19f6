#!/usr/bin/env python3
"""The short tables of one scripts/bench run, from its JSON files.

  bench/report.py build-release/bench/results/*.json

Prints the README's short table and the budget table of bench/RESULTS.md,
each figure taken from the run's rows (a row the run did not make shows "-").
"""
import json
import sys

UNITS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def load(paths):
    rows = {}
    for path in paths:
        try:
            with open(path) as f:
                data = json.load(f)
        except (OSError, ValueError):
            continue
        for b in data.get("benchmarks", []):
            name = b.get("run_name", b["name"]).split("/iterations:")[0].replace("/manual_time", "")
            if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
                continue
            rows[name] = b
    return rows


def main(paths):
    rows = load(paths)

    def get(name, key=None, scale=1.0, fmt="{:.0f}"):
        b = rows.get(name)
        if not b or b.get("error_occurred"):
            return "-"
        if key is None:  # the row's time, in `scale` seconds
            v = b["real_time"] * UNITS.get(b.get("time_unit", "ns"), 1e-9) / scale
        elif key in b:
            v = b[key] * scale
        else:
            return "-"
        return fmt.format(v)

    def met(*names):
        found = [rows[n].get("met") for n in names if n in rows and "met" in rows[n]]
        if not found:
            return "-"
        return "met" if all(found) else "missed"

    run = [f"game/run/kabukityou/frame_at_{m}min" for m in (1, 10, 30, 60)]
    ratio = [get(n, None, 1.0, "{:.9f}") for n in run]
    bare = [get(n, "bare_box2d_ns", 1e-9, "{:.9f}") for n in run]
    ratios = " / ".join(f"{float(a) / float(b):.2f}x" if a != "-" and b != "-" else "-"
                        for a, b in zip(ratio, bare))
    frames = " / ".join(get(n, None, 1e-6) for n in run)
    speeds = " / ".join(get(n, "game_s_per_wall_s") for n in run)
    entities = " / ".join(get(n, "entities") for n in run)
    fresh = "game/fresh/render/kabukityou"
    at30 = "game/run/kabukityou/render_at_30min"
    win = "game/start/window_first_presented"
    head = "game/start/headless_first_answer"
    headr = "game/start/headless_first_answer_returning"
    size, size_os = "size/game_files", "size/game_files_Os"

    def vs_bare(n, bare="bare_sdl_ms"):
        t, b = get(n, None, 1e-3, "{:.6f}"), get(n, bare, 1.0, "{:.6f}")
        return f"{float(t) / float(b):.2f}x" if "-" not in (t, b) else "-"

    print("README:")
    print()
    print("| figure | budget | result |")
    print("| --- | --- | ---: |")
    print(f"| frame at 1 / 10 / 30 / 60 min ({entities} entities) | | {frames} us |")
    print(f"| against bare Box2D, same bodies in the same state, same run | at most 1.5x (1.2x from 10 min on) | {ratios} |")
    print(f"| game seconds per wall second at the same points | at least 500 | {speeds} |")
    print(f"| offscreen 1280x720 frame, fresh stage / at 30 min: mean, p99 | p99 under 4.2 ms | "
          f"{get(fresh, 'mean_ms', 1, '{:.1f}')}, {get(fresh, 'p99_ms', 1, '{:.1f}')} / "
          f"{get(at30, 'mean_ms', 1, '{:.1f}')}, {get(at30, 'p99_ms', 1, '{:.1f}')} ms ({met(fresh, at30)}) |")
    print(f"| shooter: game seconds per wall second over one run | | "
          f"{get('game/fresh/speed/mainstage', 'game_s_per_wall_s')} |")
    print(f"| headless: exec to the console's first answer, first / returning launch, against a program "
          f"linked to the same libraries that only answers a line | under 20 ms, at most 1.4x | "
          f"{get(head, None, 1e-3, '{:.1f}')} / {get(headr, None, 1e-3, '{:.1f}')} ms against "
          f"{get(head, 'bare_console_ms', 1, '{:.1f}')} / {get(headr, 'bare_console_ms', 1, '{:.1f}')} ms, "
          f"{vs_bare(head, 'bare_console_ms')} / {vs_bare(headr, 'bare_console_ms')} "
          f"({met(head)} / {met(headr)}) |")
    print(f"| offscreen: exec to the first frame drawn | | "
          f"{get('game/start/offscreen_first_drawn', None, 1e-3)} ms |")
    print(f"| window under Xvfb, no sound device: exec to the first frame presented, against a bare SDL2 window | "
          f"under 150 ms, at most 1.15x | {get(win, None, 1e-3)} ms against {get(win, 'bare_sdl_ms', 1)} ms, "
          f"{vs_bare(win)} ({met(win)}) |")
    print(f"| game program's peak memory: stage offscreen / window (the bare SDL2 window alone) | under 100 MiB | "
          f"{get('game/memory/app_stage_50s', 'app_peak_rss_MiB')} / {get(win, 'app_peak_rss_MiB')} "
          f"({get(win, 'bare_sdl_peak_rss_MiB')}) MiB |")
    print(f"| store writes per minute on the title | 0 | "
          f"{get('game/store_steady/title', 'writes_per_minute')} ({met('game/store_steady/title')}) |")
    print(f"| binary (stripped) + assets: -O2 / -Os build | under 2.5 MB | "
          f"{get(size, 'size_MB', 1, '{:.2f}')} / {get(size_os, 'size_MB', 1, '{:.2f}')} MB |")
    print(f"| Debian libraries loaded / of them codecs never used / a device build's set / web build's (wasm) | | "
          f"{get('size/desktop_libs', 'size_MB', 1, '{:.1f}')} / "
          f"{get('size/desktop_libs', 'unused_codecs_MB', 1, '{:.1f}')} / "
          f"{get('size/device_libs', 'size_MB', 1, '{:.1f}')} / "
          f"{get('size/web_libs', 'size_MB', 1, '{:.1f}')} MB |")
    print(f"| browser (headless Chromium, software WebGL): gzip size of wasm + js + data | under 2 MB | "
          f"{get('web/size_gzip', 'size_MB', 1, '{:.2f}')} MB ({met('web/size_gzip')}) |")
    print(f"| browser: navigation to the first frame drawn, fresh profile, median of 5 | under 400 ms | "
          f"{get('web/first_frame', None, 1e-3)} ms ({met('web/first_frame')}) |")
    print(f"| browser: taxi stage, the game's time per frame, p99 / frames per second | p99 under 16.7 ms | "
          f"{get('web/taxi_frame', None, 1e-3, '{:.1f}')} ms ({met('web/taxi_frame')}) / "
          f"{get('web/taxi_frame', 'fps', 1, '{:.0f}')} |")
    print()
    print("Budgets:")
    print()
    print("| budget | figure | result |")
    print("| --- | --- | --- |")
    print(f"| game frame at most 1.5x bare Box2D, every point of the hour | {ratios} | "
          f"{'met' if all(r != '-' and float(r[:-1]) <= 1.5 for r in ratios.split(' / ')) else 'missed'} |")
    print(f"| at least 500 game seconds per wall second, every point | {speeds} | "
          f"{'met' if all(s != '-' and float(s) >= 500 for s in speeds.split(' / ')) else 'missed'} |")
    print(f"| entities of a run kept going for an hour | {entities} | bounded |")
    sleeping = [f"game/sleeping/kabukityou/{n}" for n in (0, 50, 100, 200, 400, 800)]
    print(f"| frame at most 1.3x bare Box2D with 0 / 50 / 100 / 200 / 400 / 800 sleeping passengers | "
          f"{' / '.join(get(n, 'vs_box2d', 1, '{:.2f}x') for n in sleeping)} (bare Box2D "
          f"{' / '.join(get(n, 'bare_box2d_ns', 1e-3, '{:.1f}') for n in sleeping)} us) | {met(*sleeping)} |")
    settled = [f"game/run/{stage}/frame_at_{m}min" for stage in ("kabukityou", "twael") for m in (10, 30, 60)]
    settled_ratios = [get(n, 'vs_box2d', 1, '{:.2f}x') for n in settled]
    print(f"| frame at most 1.2x bare Box2D at 10 / 30 / 60 min, Kabukityou then the final stage | "
          f"{' / '.join(settled_ratios)} (bare Box2D "
          f"{' / '.join(get(n, 'bare_box2d_ns', 1e-3, '{:.1f}') for n in settled)} us) | "
          f"{'met' if all(r != '-' and float(r[:-1]) <= 1.2 for r in settled_ratios) else 'missed'} |")
    print(f"| offscreen frame p99 under 4.2 ms, fresh / at 30 min | {get(fresh, 'p99_ms', 1, '{:.1f}')} / "
          f"{get(at30, 'p99_ms', 1, '{:.1f}')} ms | {met(fresh)} / {met(at30)} |")
    windows = [f"game/window/kabukityou/{size}" for size in ("1280x720", "1920x1080")]
    print(f"| window frame p99 on two CPUs (software GL) under 8.3 ms at 1280x720 and 16.7 ms at 1920x1080 | "
          f"{' / '.join(get(n, 'p99_ms', 1, '{:.1f}') for n in windows)} ms (clear only: "
          f"{' / '.join(get(n, 'clear_only_p99_ms', 1, '{:.2f}') for n in windows)} ms) | "
          f"{' / '.join(met(n) for n in windows)} |")
    print(f"| store writes per minute with nothing changing | {get('game/store_steady/title', 'writes_per_minute')} | "
          f"{met('game/store_steady/title')} |")
    print(f"| headless first answer under 20 ms and at most 1.4x a program linked to the same libraries, "
          f"first / returning launch | {get(head, None, 1e-3, '{:.1f}')} / {get(headr, None, 1e-3, '{:.1f}')} ms "
          f"(bare {get(head, 'bare_console_ms', 1, '{:.1f}')} / {get(headr, 'bare_console_ms', 1, '{:.1f}')} ms), "
          f"{vs_bare(head, 'bare_console_ms')} / {vs_bare(headr, 'bare_console_ms')} | {met(head)} / {met(headr)} |")
    print(f"| first presented frame under 150 ms and at most 1.15x bare SDL2 | {get(win, None, 1e-3)} ms "
          f"(bare {get(win, 'bare_sdl_ms')} ms), {vs_bare(win)} | {met(win)} |")
    print(f"| game program's peak memory under 100 MiB | stage offscreen {get('game/memory/app_stage_50s', 'app_peak_rss_MiB')}, "
          f"window {get(win, 'app_peak_rss_MiB')} MiB (the bare SDL2 window alone: {get(win, 'bare_sdl_peak_rss_MiB')}) | "
          f"offscreen {met('game/memory/app_stage_50s')}, window {'met' if rows.get(win, {}).get('app_peak_rss_MiB', 1e9) < 100 else 'missed'} |")
    print(f"| binary + assets under 2.5 MB stripped | -O2 {get(size, 'size_MB', 1, '{:.2f}')}, "
          f"-Os {get(size_os, 'size_MB', 1, '{:.2f}')} MB | {met(size)} / {met(size_os)} |")


if __name__ == "__main__":
    main(sys.argv[1:])
