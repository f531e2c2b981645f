#!/usr/bin/env python3
"""Prints the table of docs/levels.md: every normal map with what it teaches, its length at the map's
speed, its obstacle count, and the win rates of the walking bot (--bot walk) and the panel bot (--bot
panel) over seeds 1-10 (one level each, started at that map).

    python3 tools/levels/levels_table.py BUILD/cockpit-rush [--seeds 10]

Obstacles are the hazards a player meets: blocks, crates, pillars, walls, rocks and spawners (pickups,
props and the win zone left out)."""
import argparse
import json
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
import maps  # noqa: E402

NOT_OBSTACLES = {"WinZone", "Windmill", "Gantry", "PieceContainer", "PieceSpawner", "ItemBomb", "ItemCharge"}


def teaches():
    """The one-line lessons from the docstring of maps.py, by map number."""
    out = {}
    for line in maps.__doc__.splitlines():
        parts = line.split(None, 1)
        if parts and parts[0].startswith("Map") and parts[0][3:].isdigit():
            out[int(parts[0][3:])] = parts[1].strip() if len(parts) > 1 else ""
    return out


def count(obj, counts):
    p = obj.get("prefab")
    if p:
        counts[p.split("/")[-1]] = counts.get(p.split("/")[-1], 0) + 1
    for c in obj.get("children", []):
        count(c, counts)


def won(binary, index, seed, bot):
    with tempfile.TemporaryDirectory() as d:
        r = subprocess.run([binary, "--headless", "--autoplay", "1", "--seed", str(seed), "--bot", bot, "--data-dir", d,
                            "--pref", "LEVEL1=int:%d" % (index + 1), "--pref", "BOSSLEVELDONE1=int:1"],
                           capture_output=True, text=True)
        return " won " in r.stdout


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("binary")
    ap.add_argument("--seeds", type=int, default=10)
    args = ap.parse_args()
    root = os.path.join(os.path.dirname(__file__), "..", "..", "assets", "Maps")
    lessons = teaches()
    print("| Map | Teaches | Length | Speed | Time at speed | Obstacles | Walk bot wins | Panel bot wins |")
    print("|---|---|---|---|---|---|---|---|")
    i = 0
    while os.path.exists(os.path.join(root, "Map%d.json" % i)):
        m = json.load(open(os.path.join(root, "Map%d.json" % i)))
        counts = {}
        count(m, counts)
        length = next(c["position"][2] for c in m["children"] if c.get("prefab") == "Prefabs/WinZone")
        speed = m["components"][0].get("speedMecha", 4)
        obstacles = sum(v for k, v in counts.items() if k not in NOT_OBSTACLES)
        walk = sum(won(args.binary, i, s, "walk") for s in range(1, args.seeds + 1))
        panel = sum(won(args.binary, i, s, "panel") for s in range(1, args.seeds + 1))
        print("| Map%d | %s | %g | %g | %d s | %d | %d/%d | %d/%d |" % (
            i, lessons.get(i, ""), length, speed, round(length / speed), obstacles, walk, args.seeds, panel,
            args.seeds))
        i += 1


if __name__ == "__main__":
    main()
