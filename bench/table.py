#!/usr/bin/env python3
"""Prints one Markdown table from Google Benchmark JSON files.

A row named .../engine/... is set beside its twin .../box2d/... (bare Box2D
in the same process) and shows the ratio of the two times; a row with the
figure bare_box2d_ns (a bare Box2D copy of the stage's bodies, stepped in
the same state in the same process), bare_sdl_ms (the least SDL2 program
that shows the same window, timed in the same run) or bare_console_ms (the
least program linked to the same libraries that answers a console line,
timed in the same run) shows its time against that reference. Figures named budget_* and met (1 or 0) fill the budget
column; a size row (size_MB) shows its size where the others show a time.
"""
import json
import re
import sys

UNITS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
SKIP = {"_file", "iterations", "real_time", "cpu_time", "time_unit", "name", "run_name", "run_type",
        "repetitions", "repetition_index", "threads", "family_index",
        "per_family_instance_index", "aggregate_name", "aggregate_unit", "error_occurred",
        "error_message", "label", "met", "size_MB"}
REFERENCES = {"bare_box2d_ns": 1e-9, "bare_sdl_ms": 1e-3, "bare_console_ms": 1e-3}


def nice_time(seconds):
    for unit, scale in (("s", 1.0), ("ms", 1e-3), ("us", 1e-6)):
        if seconds >= scale:
            return f"{seconds / scale:.4g} {unit}"
    return f"{seconds / 1e-9:.4g} ns"


def nice_number(x):
    if isinstance(x, float) and not x.is_integer():
        return f"{x:.4g}"
    return f"{int(x)}"


def main(paths):
    rows = []
    paths_read = []
    context = None
    for path in paths:
        try:
            with open(path) as f:
                data = json.load(f)
        except (OSError, ValueError) as e:
            print(f"table: cannot read {path}: {e}", file=sys.stderr)
            continue
        context = context or data.get("context")
        for b in data.get("benchmarks", []):
            if b.get("run_type", "iteration") == "iteration":
                rows.append(dict(b, _file=len(paths_read)))
            elif b.get("aggregate_name") == "median":  # repeated runs: the median stands for them
                rows.append(dict(b, name=b.get("run_name", b["name"]), _file=len(paths_read)))
        paths_read.append(path)

    # In the order the benchmarks were declared, whatever order they ran in.
    rows.sort(key=lambda b: (b["_file"], b.get("family_index", 0), b.get("per_family_instance_index", 0)))
    seconds = {b["name"]: b["real_time"] * UNITS.get(b.get("time_unit", "ns"), 1e-9) for b in rows}
    print("| benchmark | result | vs reference | budget | figures |")
    print("| --- | ---: | ---: | --- | --- |")
    for b in rows:
        name = re.sub(r"/(iterations|manual_time|repeats):?\d*", "", b["name"])
        if b.get("error_occurred"):
            print(f"| {name} | failed | | | {b.get('error_message', '')} |")
            continue
        mine = seconds[b["name"]]
        result = f"{b['size_MB']:.2f} MB" if "size_MB" in b else nice_time(mine)
        twin = b["name"].replace("/engine", "/box2d", 1)
        ratio = ""
        if twin != b["name"] and seconds.get(twin):
            ratio = f"{mine / seconds[twin]:.2f}x"
        for key, scale in REFERENCES.items():
            if b.get(key):
                ratio = f"{mine / (b[key] * scale):.2f}x"
        budget = ", ".join(f"{k[len('budget_'):]} {nice_number(v)}" for k, v in b.items()
                           if k.startswith("budget_"))
        if "met" in b:
            budget = f"{budget}: {'met' if b['met'] else 'missed'}" if budget else ("met" if b["met"] else "missed")
        figures = ", ".join(f"{k} {nice_number(v)}" for k, v in b.items()
                            if k not in SKIP and not k.startswith("budget_") and isinstance(v, (int, float)))
        if b.get("label"):
            figures = ", ".join(x for x in (b["label"], figures) if x)
        print(f"| {name} | {result} | {ratio} | {budget} | {figures} |")
    if context:
        print()
        print(f"Host: {context.get('host_name', '?')}, {context.get('num_cpus', '?')} CPUs at "
              f"{context.get('mhz_per_cpu', '?')} MHz, {context.get('date', '')}")


if __name__ == "__main__":
    main(sys.argv[1:])
