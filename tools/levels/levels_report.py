#!/usr/bin/env python3
"""How hard each map is for a person: plays every normal map and every boss map with the human-model bot
(--bot human) over SEEDS seeds, one level a run, in parallel processes, prints one line a map

    Map0 win 0.95 median 58.1s shortest 49.0s

(the share of runs won, the median time of the runs won and the quickest of them; "-" when none was won),
and writes a plot of both rate and median by level to levels-report.png (or --png FILE). Each run starts
at its map with no ads, so no bonus is offered: each map is judged as it stands. A boss map is played as
the sixth level.

    python3 tools/levels/levels_report.py BUILD/cockpit-rush [SEEDS] [--jobs N] [--png FILE] [--maps A,B]

Exit code 0; 1 when a run could not be started."""
import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "Maps")
LINE = re.compile(r"^level \d+ (\S+) (won|lost) ([0-9.]+)s")


def maps():
    """Every map as (name, prefs that start a run on it)."""
    out = []
    i = 0
    while os.path.exists(os.path.join(ROOT, "Map%d.json" % i)):
        out.append(("Map%d" % i, ["LEVEL1=int:%d" % (i + 1), "BOSSLEVELDONE1=int:1"]))
        i += 1
    b = 0
    while os.path.exists(os.path.join(ROOT, "Bosses", "Boss%d.json" % b)):
        out.append(("Boss%d" % b, ["LEVEL1=int:6", "BOSSLEVEL1=int:%d" % b]))
        b += 1
    return out


def play(binary, prefs, seed):
    """One level by the human model: (won, seconds), or None when the run printed no level line."""
    with tempfile.TemporaryDirectory() as d:
        args = [binary, "--headless", "--autoplay", "1", "--bot", "human", "--seed", str(seed), "--data-dir", d,
                "--ads", "fill=0"]
        for p in prefs:
            args += ["--pref", p]
        env = dict(os.environ, SDL_VIDEODRIVER="offscreen", ALSOFT_DRIVERS="null")
        r = subprocess.run(args, capture_output=True, text=True, env=env)
        for line in r.stdout.splitlines():
            m = LINE.match(line)
            if m:
                return m.group(2) == "won", float(m.group(3))
        return None


def report_line(name, results):
    won = [t for w, t in results if w]
    rate = len(won) / len(results) if results else 0
    median = "%.1fs" % statistics.median(won) if won else "-"
    shortest = "%.1fs" % min(won) if won else "-"
    line = "%s win %.2f median %s shortest %s" % (name, rate, median, shortest)
    return line, rate, (statistics.median(won) if won else None)


def plot(rows, path):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    names = [r[0] for r in rows]
    rates = [r[1] * 100 for r in rows]
    medians = [r[2] if r[2] is not None else 0 for r in rows]
    boss = [n.startswith("Boss") for n in names]
    fig, ax = plt.subplots(figsize=(11, 5.5), dpi=100)
    xs = range(len(names))
    ax.bar(xs, rates, color=["#C04848" if b else "#3F7FBF" for b in boss], label="win rate (%)")
    ax.axhline(40, color="#C04848", linestyle=":", linewidth=1)
    ax.axhline(90, color="#3F9F3F", linestyle=":", linewidth=1)
    ax.set_ylim(0, 105)
    ax.set_ylabel("win rate, % (bars; red: boss maps)")
    ax.set_xticks(list(xs))
    ax.set_xticklabels(names, rotation=45, ha="right")
    t = ax.twinx()
    t.plot(list(xs), medians, "o-", color="#E08A1F", label="median time of a win (s)")
    t.axhline(25, color="#E08A1F", linestyle=":", linewidth=1)
    t.set_ylim(0, max(medians + [30]) * 1.15)
    t.set_ylabel("median time of a win, s (line)")
    ax.set_title("Each map for the human model: win rate and median time of a win (%d seeds)" % rows[0][3])
    fig.tight_layout()
    fig.savefig(path)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("binary")
    ap.add_argument("seeds", nargs="?", type=int, default=20)
    ap.add_argument("--jobs", type=int, default=max(1, (os.cpu_count() or 2) // 2))
    ap.add_argument("--png", default="levels-report.png")
    ap.add_argument("--maps", default="", help="only these maps (comma-separated names)")
    args = ap.parse_args()
    if args.seeds < 1:
        print("levels-report: SEEDS must be at least 1", file=sys.stderr)
        return 2
    chosen = maps()
    if args.maps:
        keep = set(args.maps.split(","))
        chosen = [m for m in chosen if m[0] in keep]
    jobs = [(name, prefs, seed) for name, prefs in chosen for seed in range(1, args.seeds + 1)]
    with ThreadPoolExecutor(max_workers=args.jobs) as pool:
        results = list(pool.map(lambda j: play(args.binary, j[1], j[2]), jobs))
    if any(r is None for r in results):
        bad = sorted({j[0] for j, r in zip(jobs, results) if r is None})
        print("levels-report: no level line from the runs of " + ", ".join(bad), file=sys.stderr)
        return 1
    rows = []
    for name, _ in chosen:
        mine = [r for j, r in zip(jobs, results) if j[0] == name]
        line, rate, median = report_line(name, mine)
        print(line)
        rows.append((name, rate, median, args.seeds))
    sys.stdout.flush()
    try:
        plot(rows, args.png)
    except ImportError:
        print("levels-report: no matplotlib (scripts/setup installs it): no plot written", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
