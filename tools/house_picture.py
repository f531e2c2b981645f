#!/usr/bin/env python3
"""Draws the house: the folders of src/ in their tiers (docs/architecture.md's layer map) and an arrow for
every folder that includes another, read from the includes themselves (resolved as the layer check resolves
them). Writes docs/house.svg.

  house_picture.py ROOT            writes ROOT/docs/house.svg
  house_picture.py ROOT --check    fails, saying how to mend it, when docs/house.svg is not what the
                                   includes draw today (a CTest)"""
import html
import os
import sys

ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
sys.path.insert(0, os.path.join(ROOT, "tests"))
import check_layers  # noqa: E402  (the map and the include resolution are the check's)

BOX_W, BOX_H, GAP_X, ROW_H, MARGIN, BAND_GAP = 112, 30, 22, 74, 20, 40


def folder_of(rel):
    layer, folder = check_layers.owner_of(rel)
    return ("platform/" + folder) if layer == "engine" else folder


def edges(src):
    """{(from, to)} between folders, from every include that resolves to a file of ours."""
    found = set()
    for dirpath, _, filenames in os.walk(src):
        for name in filenames:
            if not check_layers.is_cxx(name):
                continue
            rel = os.path.relpath(os.path.join(dirpath, name), src).replace(os.sep, "/")
            with open(os.path.join(dirpath, name), encoding="utf-8", errors="replace") as f:
                for line in f:
                    m = check_layers.INCLUDE.match(line)
                    if not m:
                        continue
                    target, exists = check_layers.resolve(m.group(2), m.group(1) == '"', rel, src)
                    if exists and folder_of(target) != folder_of(rel):
                        found.add((folder_of(rel), folder_of(target)))
    return found


def rows(lm):
    """The rows from the top: the game's tiers, highest first, then the engine's."""
    game = {}
    for f in lm.game_folders:
        game.setdefault(lm.game_tier[f], []).append(f)
    engine = {}
    for f in lm.tier:
        engine.setdefault(lm.tier[f], []).append("platform/" + f)
    return ([("game", sorted(game[t])) for t in sorted(game, reverse=True)],
            [("engine", sorted(engine[t])) for t in sorted(engine, reverse=True)])


def draw(lm, found):
    game_rows, engine_rows = rows(lm)
    all_rows = game_rows + engine_rows
    widest = max(len(r) for _, r in all_rows)
    width = 2 * MARGIN + widest * BOX_W + (widest - 1) * GAP_X
    pos, y = {}, MARGIN + 24
    for i, (band, row) in enumerate(all_rows):
        if i == len(game_rows):
            y += BAND_GAP
        row_w = len(row) * BOX_W + (len(row) - 1) * GAP_X
        x = (width - row_w) / 2
        for f in row:
            pos[f] = (x, y)
            x += BOX_W + GAP_X
        y += ROW_H
    height = y + MARGIN
    engine_top = pos[engine_rows[0][1][0]][1] - 28
    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{width:.0f}" height="{height:.0f}" '
           f'viewBox="0 0 {width:.0f} {height:.0f}" font-family="DejaVu Sans, sans-serif" font-size="12">',
           '<defs><marker id="arrow" viewBox="0 0 8 8" refX="8" refY="4" markerWidth="7" markerHeight="7" '
           'orient="auto"><path d="M0,0 L8,4 L0,8 z" fill="#555"/></marker></defs>',
           f'<rect width="{width:.0f}" height="{height:.0f}" fill="#ffffff"/>',
           f'<text x="{MARGIN}" y="{MARGIN + 8}" font-weight="bold">the game (src/): every folder also uses '
           'the engine below it</text>',
           f'<rect x="6" y="{engine_top - 14:.0f}" width="{width - 12:.0f}" height="{height - engine_top + 8:.0f}" '
           'fill="#f3f6fa" stroke="#c8d3e0"/>',
           f'<text x="{MARGIN}" y="{engine_top + 2:.0f}" font-weight="bold">the engine (src/platform/)</text>']
    for a, b in sorted(found):
        if a not in pos or b not in pos:
            continue
        (ax, ay), (bx, by) = pos[a], pos[b]
        if a.startswith("platform/") != b.startswith("platform/"):
            continue  # the game's use of the engine is the band's caption, not 150 arrows
        x1, y1 = ax + BOX_W / 2, ay + (BOX_H if by > ay else 0)
        x2, y2 = bx + BOX_W / 2, by + (0 if by > ay else BOX_H)
        if ay == by:  # the same tier ("also"): an arc above the row
            y1 = y2 = ay
            mid = ay - 22
            path = f"M{x1:.0f},{y1:.0f} C{x1:.0f},{mid:.0f} {x2:.0f},{mid:.0f} {x2:.0f},{y2:.0f}"
        else:
            bend = (y2 - y1) / 2
            path = f"M{x1:.0f},{y1:.0f} C{x1:.0f},{y1 + bend:.0f} {x2:.0f},{y2 - bend:.0f} {x2:.0f},{y2:.0f}"
        colour = "#c0392b" if by < ay else "#555"  # an arrow up would be a breach of the map
        out.append(f'<path d="{path}" fill="none" stroke="{colour}" stroke-width="1" stroke-opacity="0.7" '
                   f'marker-end="url(#arrow)"><title>{html.escape(a)} includes {html.escape(b)}</title></path>')
    for f, (x, y) in sorted(pos.items()):
        label = f.split("/")[-1]
        fill = "#dbe7f5" if f.startswith("platform/") else ("#e3f1de" if f in ("core", "framework", "ads",
                                                                             "analytics") else "#fbeed5")
        out.append(f'<rect x="{x:.0f}" y="{y:.0f}" width="{BOX_W}" height="{BOX_H}" rx="5" fill="{fill}" '
                   f'stroke="#5b6b7b"/>')
        out.append(f'<text x="{x + BOX_W / 2:.0f}" y="{y + 19:.0f}" text-anchor="middle">{html.escape(label)}'
                   "</text>")
    out.append("</svg>")
    return "\n".join(out) + "\n"


def main(argv):
    lm = check_layers.LayerMap(os.path.join(ROOT, "docs", "architecture.md"))
    picture = draw(lm, edges(os.path.join(ROOT, "src")))
    path = os.path.join(ROOT, "docs", "house.svg")
    if "--check" in argv:
        current = open(path, encoding="utf-8").read() if os.path.exists(path) else ""
        if current != picture:
            print("docs/house.svg is not what the includes draw today: run tools/house_picture.py and commit it")
            return 1
        print("docs/house.svg is current")
        return 0
    with open(path, "w", encoding="utf-8") as f:
        f.write(picture)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
