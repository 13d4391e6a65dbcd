#!/usr/bin/env python3
"""Best and median time per screen from a bench_screens JSON file, and the
program's path over the library's call, as bench/README.md gives them.

    ./build/bench/bench_screens --benchmark_repetitions=7 \
        --benchmark_out=screens.json --benchmark_out_format=json
    bench/screen-figures.py screens.json
"""
import json
import statistics
import sys

PAIRS = [
    ("68k on the link port (TI-89)", "BM_LinkPortScreen/0", "BM_LinkPortScreenLibrary/0"),
    ("96 x 64 on the link port (TI-83 Plus)", "BM_LinkPortScreen/1", "BM_LinkPortScreenLibrary/1"),
    ("128 x 64 on the link port (TI-86)", "BM_LinkPortScreen/2", "BM_LinkPortScreenLibrary/2"),
    ("TI-84 Plus over USB", "BM_UsbScreen/0", "BM_UsbScreenLibrary/0"),
    ("TI-84 Plus CE over USB", "BM_UsbScreen/1", "BM_UsbScreenLibrary/1"),
    ("TI-84 Plus CE over USB, library's RGB888 call", "BM_UsbScreen/1", "BM_UsbScreenLibraryRgb888/1"),
    ("live view, 68k", "BM_LinkPortLiveView/0", "BM_LinkPortScreenLibrary/0"),
    ("live view, 96 x 64", "BM_LinkPortLiveView/1", "BM_LinkPortScreenLibrary/1"),
    ("live view, 128 x 64", "BM_LinkPortLiveView/2", "BM_LinkPortScreenLibrary/2"),
]


def main(path):
    with open(path) as f:
        data = json.load(f)
    runs = {}
    for b in data["benchmarks"]:
        if b.get("run_type") != "iteration" or b.get("error_occurred"):
            continue
        name = b["run_name"].replace("/real_time", "")
        ms = b["real_time"] * {"ms": 1, "us": 1e-3, "ns": 1e-6, "s": 1e3}[b["time_unit"]]
        runs.setdefault(name, []).append(ms)
    print(f"load average at the start: {data['context'].get('load_avg')}")
    print("| Figure | Lumigrab best / median (ms) | library best / median (ms) | ratio of bests | ratio of medians |")
    print("|---|---|---|---|---|")
    for label, ours, theirs in PAIRS:
        if ours not in runs or theirs not in runs:
            continue
        a, b = runs[ours], runs[theirs]
        print(f"| {label} | {min(a):.2f} / {statistics.median(a):.2f} | {min(b):.2f} / "
              f"{statistics.median(b):.2f} | {min(a) / min(b):.2f} | "
              f"{statistics.median(a) / statistics.median(b):.2f} |")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "screens.json")
