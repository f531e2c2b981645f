#!/usr/bin/env python3
"""Turns Google Benchmark JSON files into one line per figure, each checked against its aim in bench/aims.

Benchmark names carry the figure: "metric/NAME/UNIT" reports the counter "value" when the benchmark sets
one, else the median CPU time of the benchmark's thread in UNIT (ns, us, ms, s), so work elsewhere on a
loaded machine does not count; "ratio/NAME" reports the counter "value" (see figures::Interleave);
"info/NAME/UNIT" is reported like a metric but has no aim (a wall-clock figure the machine's load moves).
With repetitions the median over them is taken. A benchmark's label (what it ran on) follows its figure.

Prints "metric NAME VALUE UNIT" or "ratio NAME VALUE", each followed by its aim and "ok" or "MISSED", and
"info NAME VALUE UNIT (information)". Exits 1 when a figure misses its aim, when a figure has no aim, or
when an aimed figure was not reported (its benchmark failed or was skipped). With --only, aims of
figures not run are not required.
"""
import argparse
import json
import operator
import os
import sys

TO_UNIT = {"ns": 1.0, "us": 1e-3, "ms": 1e-6, "s": 1e-9}
FROM_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
OPS = {"<=": operator.le, ">=": operator.ge, "<": operator.lt, ">": operator.gt}


def read_aims(path):
    aims = {}
    with open(path) as f:
        for n, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            parts = line.split()
            if len(parts) != 4 or parts[0] not in ("metric", "ratio") or parts[2] not in OPS:
                sys.exit(f"{path}:{n}: expected 'metric|ratio NAME <=|>= VALUE', got '{line}'")
            aims[(parts[0], parts[1])] = (parts[2], float(parts[3]))
    return aims


def figure_key(name):
    # Options Google Benchmark adds to a name ("iterations:1", "repeats:1") are not part of the figure.
    parts = [p for p in name.split("/") if ":" not in p]
    if parts[0] in ("metric", "info") and len(parts) >= 3:
        return (parts[0], parts[1]), parts[2]
    if parts[0] == "ratio" and len(parts) == 2:
        return ("ratio", parts[1]), ""
    return None, None


def read_figures(paths, errors):
    """(kind, name) -> (value, unit, label) from the median aggregate, or the single run without
    repetitions."""
    runs = {}
    for path in paths:
        with open(path) as f:
            data = json.load(f)
        for b in data.get("benchmarks", []):
            if b.get("error_occurred"):
                key, _ = figure_key(b.get("run_name", b["name"]))
                errors[key] = b.get("error_message", "")
                continue
            agg = b.get("aggregate_name")
            if b.get("run_type") == "aggregate" and agg != "median":
                continue
            name = b.get("run_name", b["name"])
            if agg != "median" and name in runs and runs[name][0]:
                continue  # a median already seen wins over single runs
            runs[name] = (agg == "median", b)
    figures = {}
    for name, (_, b) in runs.items():
        key, unit = figure_key(name)
        label = b.get("label", "")
        if key and key[0] in ("metric", "info"):
            if "value" in b:
                value = b["value"]
            else:
                ns = b["cpu_time"] * FROM_NS.get(b.get("time_unit", "ns"), 1.0)
                value = ns * TO_UNIT.get(unit, 1.0)
            figures[key] = (value, unit, label)
        elif key and "value" in b:
            figures[key] = (b["value"], "", label)
    return figures


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--aims", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "aims"))
    ap.add_argument("--only", action="store_true", help="a subset ran: aims of absent figures are not due")
    ap.add_argument("json", nargs="+")
    args = ap.parse_args()
    aims = read_aims(args.aims)
    errors = {}
    figures = read_figures(args.json, errors)
    failed = 0
    for key in sorted(figures):
        kind, name = key
        value, unit, label = figures[key]
        shown = f"{kind} {name} {value:.4g}" + (f" {unit}" if unit else "") + (f" [{label}]" if label else "")
        if kind == "info":
            print(f"{shown}  (information, no aim)")
            continue
        if key not in aims:
            print(f"{shown}  (no aim in bench/aims: MISSED)")
            failed += 1
            continue
        op, aim = aims[key]
        ok = OPS[op](value, aim)
        print(f"{shown}  (aim {op} {aim:g}: {'ok' if ok else 'MISSED'})")
        failed += not ok
    for key in sorted(set(aims) - set(figures)):
        if not args.only:
            why = errors.get(key, "its benchmark failed or was skipped")
            print(f"{key[0]} {key[1]} not reported ({why}): MISSED")
            failed += 1
    if failed:
        print(f"bench: {failed} figure(s) missed their aim", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
