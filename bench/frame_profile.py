#!/usr/bin/env python3
"""Where the game's frame goes, from a `perf record` profile of bench_game.

  bench/frame_profile.py [BUILD_DIR] [PERCENT] [BENCHMARK]

Records the busiest stage's hour-long run up to and at its 60-minute point
(or the benchmark BENCHMARK names, e.g. game/sleeping/kabukityou/800)
(`perf record -e cpu-clock --call-graph dwarf`; the stage holds about the same
entities all along) and counts only the samples taken inside
engine::runtime::frame, so the scripted player and the bare Box2D reference
are left out. Prints each function's own share of those samples down to
PERCENT (default 1), the share of everything under b2World::Step, Box2D's
own step, and the engine's own functions that take most of the frame.
"""
import collections
import os
import subprocess
import sys
import tempfile

FRAME = "engine::runtime::frame"
STEP = "b2World::Step"


def samples(perf_data):
    """Yields each sample's stack, innermost first, as symbol names."""
    out = subprocess.run(["perf", "script", "-i", perf_data, "-F", "ip,sym", "--no-inline"],
                         capture_output=True, text=True, errors="replace").stdout
    stack = []
    for line in out.splitlines():
        line = line.strip()
        if not line:
            if stack:
                yield stack
            stack = []
            continue
        parts = line.split(None, 1)
        stack.append(parts[1] if len(parts) > 1 else "[unknown]")
    if stack:
        yield stack


def short(symbol):
    s = symbol.replace("(anonymous namespace)::", "")
    s = s.split("(")[0] if not s.startswith("(") else s
    return s.split("<")[0] if len(s) > 80 and not s.startswith("<") else s  # no template arguments


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build-release"
    limit = float(sys.argv[2]) if len(sys.argv) > 2 else 1.0
    bench = sys.argv[3] if len(sys.argv) > 3 else "game/run/kabukityou/frame_at_60min"
    exe = os.path.join(os.path.abspath(build), "bench", "bench_game")
    with tempfile.TemporaryDirectory() as tmp:
        data = os.path.join(tmp, "perf.data")
        subprocess.run(["perf", "record", "-q", "-e", "cpu-clock", "-F", "997", "--call-graph",
                        "dwarf,16384", "-o", data, exe,
                        f"--benchmark_filter=^{bench}(/|$)",
                        # a short benchmark is run again for samples enough
                        f"--benchmark_repetitions={1 if bench.startswith('game/run/') else 10}"],
                       cwd=build, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        own = collections.Counter()
        in_step = 0
        total = 0
        for stack in samples(data):
            names = [short(s) for s in stack]
            if not any(n.startswith(FRAME) for n in names):
                continue
            total += 1
            own[names[0]] += 1
            in_step += any(n.startswith(STEP) for n in names)
    if not total:
        print("frame_profile: no samples inside the frame")
        return 1
    print(f"{bench}: {total} samples inside {FRAME}; under {STEP}: {100.0 * in_step / total:.1f} %")
    print()
    print("| function (own time) | share of the frame |")
    print("| --- | ---: |")
    for name, n in own.most_common():
        share = 100.0 * n / total
        if share < limit:
            break
        print(f"| `{name}` | {share:.1f} % |")
    engine = [(n, c) for n, c in own.most_common() if n.startswith("engine::")][:8]
    print()
    print("Top engine functions (own time): " +
          ", ".join(f"`{n}` {100.0 * c / total:.1f} %" for n, c in engine))
    return 0


if __name__ == "__main__":
    sys.exit(main())
