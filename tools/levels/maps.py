#!/usr/bin/env python3
"""Writes the normal level maps assets/Maps/Map0.json ... Map4.json, each teaching one thing:

  Map0  steer round blocks with the levers
  Map1  boost on a long empty stretch
  Map2  fly over a low row, then come back down under an arch
  Map3  charge through a cluster that fills the whole width
  Map4  pick up bombs and charges

The map comes towards the mecha (which stands at the origin facing +z), so an object at z = d is met after
d / speed seconds. The mecha can stand anywhere between x = -17 and 17 of the map; its hitbox is 5 wide and
spans y 0..7, its cockpit reaches y 9.5. Obstacles (tag "Obstacles", layer 11) are instances of
Prefabs/Block, Crate or Pillar scaled in place; pickups are Prefabs/ItemBomb and ItemCharge."""
import os
import sys

import jsonfmt
from content import asset, box, comp, mesh, obj

SIDE = 17  # the map's x is clamped to [-SIDE, SIDE]


def block(x, z, w=6, h=12, d=3, y=0, kind="Block"):
    """An obstacle standing on the ground (or raised by y) with its base centre at (x, y, z)."""
    return obj(None, prefab="Prefabs/" + kind, pos=(x, y + h / 2, z), scale=(w, h, d))


def pickup(x, z, kind):
    return obj(None, prefab="Prefabs/Item" + kind, pos=(x, 1.5, z))


def ground(length):
    # The ground's box is on its own layer (10): rocks and broken pieces land on it, nothing else meets it.
    return [obj("Ground", pos=(0, -0.25, length / 2), scale=(2 * SIDE + 20, 0.5, length + 60), layer=10,
                components=[box(), mesh("Cube", "#4A5A3E")]),
            obj("RailL", pos=(-SIDE - 8, 0.5, length / 2), scale=(1, 1, length + 60),
                components=[mesh("Cube", "#3A4430")]),
            obj("RailR", pos=(SIDE + 8, 0.5, length / 2), scale=(1, 1, length + 60),
                components=[mesh("Cube", "#3A4430")])]


def make_map(name, length, contents, speed=4, mecha="Prefabs/Mecha"):
    children = ground(length) + [obj("Course", children=contents),
                                 obj(None, prefab="Prefabs/WinZone", pos=(0, 0, length))]
    return obj(name, components=[comp("Map", mecha=asset(mecha), speedMecha=speed)], children=children)


def map0():
    # Rows of blocks with one wide gap that moves from side to side.
    rows = [(40, [0]), (75, [-9, 9]), (110, [-12, 0]), (145, [0, 12]), (180, [-6, 8]), (215, [-10, 3])]
    contents = []
    for z, xs in rows:
        contents += [block(x, z, w=7, h=11, d=3) for x in xs]
    return make_map("Map0", 250, contents)


def map1():
    # Nothing for a long way: the boost pays; a pair of pillars near the end keeps the levers in mind.
    contents = [block(-10, 300, w=3, h=14, d=3, kind="Pillar"), block(10, 300, w=3, h=14, d=3, kind="Pillar")]
    return make_map("Map1", 340, contents)


def map2():
    full = 2 * SIDE + 16  # wider than anywhere the mecha can stand
    contents = []
    for z in (50, 150):
        contents.append(block(0, z, w=full, h=3.5, d=2))  # a low row: fly over it
    for z in (100, 200):
        # An arch: two posts outside the mecha's reach and a beam above the walking mecha's cockpit;
        # a flying mecha (7 units higher) hits the beam.
        contents.append(block(0, z, w=full, h=3, d=2, y=10.5))
        contents.append(block(-SIDE - 6, z, w=2, h=10.5, d=2, kind="Pillar"))
        contents.append(block(SIDE + 6, z, w=2, h=10.5, d=2, kind="Pillar"))
    return make_map("Map2", 240, contents)


def map3():
    contents = [block(-8, 40, w=6, h=10, d=3), block(9, 65, w=6, h=10, d=3)]
    # A cluster of crates across the whole width, several rows deep and too tall to fly over: only a charge
    # goes through.
    for row in range(4):
        z = 110 + row * 3
        for i in range(-6, 7):
            h = 8 + 0.7 * ((i + row) % 3)
            contents.append(block(i * 3.2 + (row % 2) * 1.6, z, w=2.2, h=h, d=2.2, kind="Crate"))
    contents += [block(0, 160, w=6, h=10, d=3)]
    return make_map("Map3", 200, contents)


def map4():
    contents = [
        pickup(-6, 30, "Bomb"), pickup(6, 55, "Charge"), pickup(0, 80, "Bomb"),
        block(0, 100, w=7, h=10, d=3),
        pickup(-10, 120, "Charge"), pickup(10, 145, "Bomb"), pickup(-4, 170, "Charge"),
        block(-12, 190, w=7, h=10, d=3), block(12, 190, w=7, h=10, d=3),
    ]
    # A last wall of crates for a collected charge.
    for i in range(-6, 7):
        contents.append(block(i * 3.2, 225, w=2.4, h=8.5, d=2.4, kind="Crate"))
    return make_map("Map4", 260, contents)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "assets")
    out = os.path.join(root, "Maps")
    os.makedirs(out, exist_ok=True)
    for m in (map0(), map1(), map2(), map3(), map4()):
        jsonfmt.write(os.path.join(out, m["name"] + ".json"), m)


if __name__ == "__main__":
    main()
