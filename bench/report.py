#!/usr/bin/env python3
"""Turns Google Benchmark JSON files into one line per figure.

Benchmark names carry the figure: "metric/NAME/UNIT" reports the median time in UNIT (ns, us, ms) or,
when the benchmark sets a counter "value", that counter; "ratio/NAME/num" and "ratio/NAME/den" report
median(num) / median(den), both measured in the same run.
"""
import json
import sys

SCALE = {"ns": 1.0, "us": 1e-3, "ms": 1e-6, "s": 1e-9}
TO_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def main(paths):
    medians = {}
    counters = {}
    for path in paths:
        with open(path) as f:
            data = json.load(f)
        for b in data.get("benchmarks", []):
            if b.get("aggregate_name") != "median":
                continue
            name = b["run_name"]
            medians[name] = b["real_time"] * TO_NS.get(b.get("time_unit", "ns"), 1.0)
            if "value" in b:
                counters[name] = b["value"]
    lines = []
    for name, ns in sorted(medians.items()):
        parts = name.split("/")
        if parts[0] == "metric" and len(parts) >= 3:
            unit = parts[2]
            value = counters[name] if name in counters else ns * SCALE.get(unit, 1.0)
            lines.append(f"metric {parts[1]} {value:.4g} {unit}")
        elif parts[0] == "ratio" and len(parts) >= 3 and parts[2] == "num":
            den = medians.get(f"ratio/{parts[1]}/den")
            if den:
                lines.append(f"ratio {parts[1]} {ns / den:.3f}")
    print("\n".join(lines))


if __name__ == "__main__":
    main(sys.argv[1:])
