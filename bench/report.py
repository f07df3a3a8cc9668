#!/usr/bin/env python3
"""Prints the benchmark table: each benchmark beside its floor, and the ratio."""
import json
import sys

runs = {}
for path in sys.argv[1:]:
    with open(path) as f:
        runs.update({b["name"].split("/")[0]: b for b in json.load(f)["benchmarks"]
                     if b.get("run_type") != "aggregate"})

print(f"{'work':<22} {'ms':>10} {'floor ms':>10} {'ratio':>7}")
for name, run in runs.items():
    if name.endswith("_Floor"):
        continue
    line = f"{name.removeprefix('BM_'):<22} {run['real_time']:>10.1f}"
    floor = runs.get(name + "_Floor")
    if floor:
        line += f" {floor['real_time']:>10.1f} {run['real_time'] / floor['real_time']:>6.2f}x"
    for counter in ("bytes_per_record", "mapped_bytes_per_record", "file_bytes_per_record"):
        if counter in run:
            line += f"  {counter}={run[counter]:.0f}"
    if "ns_per_byte" in run:
        line += f"  ns_per_byte={run['ns_per_byte']:.2f}"
    for counter in ("longest_wait_ms", "mean_wait_ms"):
        if counter in run:
            line += f"  {counter}={run[counter]:.1f}"
    print(line)
