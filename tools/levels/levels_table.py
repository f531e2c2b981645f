#!/usr/bin/env python3
"""Prints the tables of docs/levels.md: every normal map with what it teaches, its length at the map's
speed, its obstacle count, and the win rates of the walking bot (--bot walk) and the panel bot (--bot
panel) over seeds 1-10 (one level each, started at that map); then every boss map with its boss's rhythm
and life and both bots' win rates (one level each, the boss map played as the sixth level).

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


def won(binary, index, seed, bot, boss=None):
    """One level by the bot: normal map `index`, or (boss set) boss map `boss` as the sixth level."""
    prefs = ["LEVEL1=int:%d" % (index + 1), "BOSSLEVELDONE1=int:1"] if boss is None else \
        ["LEVEL1=int:6", "BOSSLEVEL1=int:%d" % boss]
    with tempfile.TemporaryDirectory() as d:
        # No ads, so the bot is offered no bonus: each map is judged as it stands, as --validate-levels does.
        args = [binary, "--headless", "--autoplay", "1", "--seed", str(seed), "--bot", bot, "--data-dir", d,
                "--ads", "fill=0"]
        for p in prefs:
            args += ["--pref", p]
        r = subprocess.run(args, capture_output=True, text=True)
        return " won " in r.stdout


def boss_fields(m):
    """The boss's tuning on a boss map: its attack delay (the prefab's 4 unless overridden) and life."""
    for c in m["children"]:
        if c.get("name") != "PlatformBoss":
            continue
        for b in c.get("children", []):
            if b.get("prefab") == "Prefabs/Boss":
                over = b.get("overrides", {}).get("", {}).get("components", {}).get("Boss", {})
                return over.get("delayAttack", 4), over.get("life", 100)
    return 4, 100


def boss_kind(m):
    if m["components"][0].get("chase"):
        return "walks after the mecha as it backs away"
    arena = next(c for c in m["children"] if c.get("name") == "PlatformBoss")
    boss = next(b for b in arena.get("children", []) if b.get("prefab") == "Prefabs/Boss")
    return "stands facing the mecha" if boss.get("rotation", [0, 180, 0])[1] == 180 else \
        "starts turned away and turns to the mecha"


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
    print()
    print("| Boss map | Boss | Attacks every | Life | Walk bot wins | Panel bot wins |")
    print("|---|---|---|---|---|---|")
    b = 0
    while os.path.exists(os.path.join(root, "Bosses", "Boss%d.json" % b)):
        m = json.load(open(os.path.join(root, "Bosses", "Boss%d.json" % b)))
        delay, life = boss_fields(m)
        kind = boss_kind(m)
        walk = sum(won(args.binary, 0, s, "walk", b) for s in range(1, args.seeds + 1))
        panel = sum(won(args.binary, 0, s, "panel", b) for s in range(1, args.seeds + 1))
        print("| Boss%d | %s | %g s | %g | %d/%d | %d/%d |" % (b, kind, delay, life, walk, args.seeds, panel, args.seeds))
        b += 1


if __name__ == "__main__":
    main()
