#!/usr/bin/env python3
"""Writes the normal level maps assets/Maps/Map0.json ... Map19.json, each adding at most one thing:

  Map0  steer round blocks with the levers (the first comes alone after 20 s; the hint points at its lever)
  Map1  boost on a long empty stretch
  Map2  the diver flies from the start: stay up over the low rows, dive under the arches
  Map3  charge through a cluster that fills the whole width
  Map4  pick up bombs and charges
  Map5  drill through armoured walls (the grille stops bullets)
  Map6  shoot spiked walls (the stakes keep the drill out of reach)
  Map7  rolling rocks: sidestep them
  Map8  a limited spawner: three rocks, then it sinks away
  Map9  an unlimited spawner firing all level long
  Map10 carry bombs and throw them at a wall cluster
  Map11 pieces scattered by spawners, and pickups to collect
  Map12 drill and gun in turn: armoured rows and spiked rows
  Map13 plain, spiked and armoured walls with a limited spawner
  Map14 an unlimited spawner over spiked walls
  Map15 bombs behind a limited spawner, a deeper cluster
  Map16 speed 5: walls between rows to fly over and under
  Map17 two limited spawners, spiked walls and pickups
  Map18 an unlimited spawner, armoured walls and a cluster for bombs
  Map19 everything once more at speed 5

From Map5 on, duck pairs (a low row, then an arch close behind: fly over, then come down under the beam in
quick turn) stand between the lessons, more and tighter with the level: they make the later maps harder for
a person (docs/levels.md) while a player who reacts at once still passes them.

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


def wall(x, z, kind="Wall"):
    """A breakable wall (8 wide, 13 high, its origin in its middle) with its face towards the mecha at z."""
    return obj(None, prefab="Prefabs/" + kind, pos=(x, 6.5, z + 1))


def wall_row(z, kind="Wall", xs=(-16, -8, 0, 8, 16)):
    """By default a whole row: five walls cover every place the mecha can stand."""
    return [wall(x, z, kind) for x in xs]


def rock(x, z, speed, life=90):
    """A rock on the road that rolls at the mecha from the start of play (mass 10, one step's push)."""
    r = obj(None, prefab="Prefabs/Rock", pos=(x, 1.5, z), rot=(0, 180, 0))
    r["overrides"] = {"": {"components": {"Rock": {"force": speed * 10 / 0.02, "lifeTime": life}}}}
    return r


def limited_spawner(x, z, shots=3, rate=3.0, first=2.0):
    s = obj(None, prefab="Prefabs/RockSpawnerLimited", pos=(x, 0, z))
    s["overrides"] = {"": {"components": {"RockSpawner": {"shootNb": shots, "fireRate": rate, "firstShoot": first,
                                                          "lifeTimeObject": 30}}}}
    return s


def unlimited_spawner(x, z, rate=4.0, first=2.0):
    s = obj(None, prefab="Prefabs/RockSpawner", pos=(x, 18, z))
    s["overrides"] = {"": {"components": {"RockSpawner": {"fireRate": rate, "firstShoot": first,
                                                          "lifeTimeObject": 30}}}}
    return [s, obj(None, prefab="Prefabs/Gantry", pos=(0, 0, z))]


FULL = 2 * SIDE + 16  # wider than anywhere the mecha can stand


def low_row(z):
    """A low row across the whole road: fly over it."""
    return block(0, z, w=FULL, h=3.5, d=2)


def arch(z):
    """Two posts outside the mecha's reach and a beam above the walking mecha's cockpit: a flying mecha (7
    units higher) hits the beam, so it comes down to pass under."""
    return [block(0, z, w=FULL, h=3, d=2, y=10.5), block(-SIDE - 6, z, w=2, h=10.5, d=2, kind="Pillar"),
            block(SIDE + 6, z, w=2, h=10.5, d=2, kind="Pillar")]


# The gap in a duck pair, by the map's speed: short enough that the pilot must step off the fly pad soon after
# the low row has passed, which asks for a quick decision (a walking bot, with no reaction time, still makes
# it with room).
DUCK_GAP = {4: 14.25, 5: 15.75}


def duck_pairs(zs, speed, tighter=0):
    """At each z a low row and, DUCK_GAP further on, an arch: fly over the one, then come down under the other
    in quick turn (`tighter` takes that much off the gap). Later maps have more of them."""
    out = []
    for z in zs:
        out += [low_row(z)] + arch(z + DUCK_GAP[speed] - tighter)
    return out


def props(length, every=70, side=30):
    """Windmills turning beside the road."""
    return [obj(None, prefab="Prefabs/Windmill", pos=(side if i % 2 else -side, 0, 40 + i * every))
            for i in range(int((length - 40) // every) + 1)]


def piece_spawner(x, z):
    return obj(None, prefab="Prefabs/PieceSpawner", pos=(x, 0, z))


def make_map(name, length, contents, speed=4, mecha="Prefabs/Mecha", exclude=None, hint=None):
    children = ground(length) + [obj("Course", children=contents),
                                 obj(None, prefab="Prefabs/WinZone", pos=(0, 0, length))]
    comps = [comp("Map", mecha=asset(mecha), speedMecha=speed, hintStation=hint)]
    if exclude:
        # Bonuses that would skip what the level teaches: neither offered nor switched on here.
        comps.append(comp("ExcludeBonus", bonuses=exclude))
    return obj(name, components=comps, children=children)


def map0():
    # The first block comes alone after 20 s, a little left of the mecha's lane: the right lever steps round
    # it, and the hint points at that lever until it is used. Then rows of two blocks with one gap, 9 to 12
    # wide (the mecha is 7), that moves from side to side by at most 16 between rows 35 apart: every row is
    # passed with the levers alone, with time to spare for a newcomer's late start.
    rows = [(80, [(-2, 7)]), (125, [(-11, 10), (11, 10)]), (160, [(0, 10), (17, 6)]),
            (195, [(3, 10), (-16, 6)]), (230, [(-6, 10), (14, 8)]), (265, [(4, 8), (-14, 8)])]
    contents = []
    for z, blocks in rows:
        contents += [block(x, z, w=w, h=11, d=3) for x, w in blocks]
    return make_map("Map0", 290, contents, hint="LeverR")


def map1():
    # Nothing for a long way: the boost pays; a pair of pillars near the end keeps the levers in mind.
    contents = [block(-10, 300, w=3, h=14, d=3, kind="Pillar"), block(10, 300, w=3, h=14, d=3, kind="Pillar")]
    return make_map("Map1", 340, contents)


def map2():
    # The diver mecha (Prefabs/MechaDiver) starts in the air and comes down while the pilot stands on its
    # dive pad: stay up over the low rows, dive under the arches.
    contents = [low_row(50), low_row(150)] + arch(100) + arch(200)
    return make_map("Map2", 240, contents, mecha="Prefabs/MechaDiver")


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
    return make_map("Map3", 200, contents, exclude=["SHOCKWAVE", "INVINCIBLE"])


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


def map5():
    # Armoured walls: the drill goes through their grille; first a part row with room beside it.
    contents = wall_row(50, "WallArmoured", xs=(-8, 0, 8)) + wall_row(110, "WallArmoured") + \
        wall_row(170, "WallArmoured") + [block(-12, 140, w=6, h=11, d=3)]
    contents += duck_pairs((75, 190), 4)
    return make_map("Map5", 220, contents + props(220), exclude=["DRONE"])


def map6():
    # Spiked walls: shoot them from afar (the gun is on the right arm: stand in front of the wall).
    contents = wall_row(60, "WallSpiked", xs=(0,)) + wall_row(130, "WallSpiked") + wall_row(200, "WallSpiked")
    contents += duck_pairs((85, 155), 4)
    return make_map("Map6", 250, contents + props(250))


def map7():
    # Rocks rolling at the mecha from the start: each keeps to its line, so a sidestep clears it.
    contents = [rock(-8, 120, 3), rock(8, 200, 3), rock(0, 280, 4), rock(-12, 340, 3), rock(12, 360, 2),
                block(0, 150, w=7, h=11, d=3)]
    # The duck pairs keep clear of where the rocks meet the mecha (at z * 4 / (4 + their speed)).
    contents += duck_pairs((20, 260), 4, tighter=-0.5)
    return make_map("Map7", 300, contents + props(300))


def map8():
    # A turret on a tower in the road fires three rocks, then sinks away and leaves its hole.
    contents = [limited_spawner(6, 170, shots=3, rate=3, first=2), block(-10, 60, w=7, h=11, d=3),
                block(10, 110, w=7, h=11, d=3)]
    contents += duck_pairs((20, 78, 130, 200), 4, tighter=0.25)
    return make_map("Map8", 260, contents + props(260))


def map9():
    # A cannon on a gantry fires all level long; its rocks roll down one line.
    contents = unlimited_spawner(-6, 260, rate=4, first=1) + [block(8, 70, w=7, h=11, d=3),
                                                              block(-12, 150, w=7, h=11, d=3)]
    contents += duck_pairs((20, 55, 95, 175), 4, tighter=0.25)
    return make_map("Map9", 240, contents + props(240))


def map10():
    # Bombs: picked up on the way and ejected by the bomb station, thrown at a cluster of walls three rows
    # deep (one blast clears a circle of 10).
    contents = [pickup(-6, 40, "Bomb"), pickup(6, 70, "Bomb"), pickup(0, 100, "Bomb")]
    for z in (150, 153, 156):
        contents += wall_row(z)
    for z in (230, 233):
        contents += wall_row(z)
    contents += duck_pairs((20, 110, 180, 255), 4, tighter=0.1)
    return make_map("Map10", 280, contents + props(280), exclude=["DRONE"])


def map11():
    # Piece spawners scatter gems beside the road; pickups to collect between a few blocks.
    contents = [piece_spawner(-22, 60), piece_spawner(22, 90), piece_spawner(-22, 150),
                pickup(-8, 50, "Charge"), pickup(8, 90, "Bomb"), pickup(0, 130, "Charge"), pickup(-10, 170, "Bomb"),
                block(0, 70, w=7, h=11, d=3), block(10, 150, w=7, h=11, d=3), block(-6, 200, w=7, h=11, d=3),
                obj(None, prefab="Prefabs/PieceContainer", pos=(26, 0, 120))]
    contents += duck_pairs((20, 95, 170, 215), 4)
    return make_map("Map11", 240, contents + props(240))


def map12():
    # Drill and gun in turn: armoured rows and spiked rows.
    contents = wall_row(60, "WallArmoured") + wall_row(120, "WallSpiked") + wall_row(180, "WallArmoured") + \
        wall_row(240, "WallSpiked") + [block(-10, 90, w=7, h=11, d=3), block(10, 210, w=7, h=11, d=3)]
    contents += duck_pairs((20, 140, 262, 300), 4, tighter=0.2)
    return make_map("Map12", 330, contents + props(330))


def map13():
    # Walls and a limited spawner that fires across the walls' road.
    contents = wall_row(70) + [limited_spawner(-8, 200, shots=4, rate=2.5, first=3)] + wall_row(140, "WallSpiked") + \
        [block(10, 100, w=7, h=11, d=3)] + wall_row(250, "WallArmoured")
    contents += duck_pairs((20, 160, 215, 270), 4, tighter=0.3)
    return make_map("Map13", 300, contents + props(300))


def map14():
    # An unlimited spawner over a road of spiked walls.
    contents = unlimited_spawner(8, 300, rate=5, first=2) + wall_row(80, "WallSpiked") + \
        wall_row(170, "WallSpiked") + [block(-10, 120, w=7, h=11, d=3)] + wall_row(240, "WallArmoured")
    contents += duck_pairs((20, 135, 195, 260, 295), 4, tighter=-0.1)
    return make_map("Map14", 330, contents + props(330))


def map15():
    # Bombs again, behind a limited spawner, with a deeper cluster.
    contents = [pickup(0, 40, "Bomb"), pickup(-8, 60, "Bomb"), limited_spawner(8, 130, shots=3, rate=3, first=4)]
    for z in (190, 193, 196, 199):
        contents += wall_row(z)
    contents += [block(-10, 240, w=7, h=11, d=3), block(10, 270, w=7, h=11, d=3)]
    contents += duck_pairs((20, 85, 150, 215, 290), 4)
    return make_map("Map15", 310, contents + props(310))


def map16():
    # Speed 5: walls between rows to fly over and under.
    contents = wall_row(120, "WallArmoured") + wall_row(250, "WallSpiked") + \
        [block(-8, 310, w=7, h=11, d=3), block(9, 340, w=7, h=11, d=3)] + duck_pairs((60, 164, 355), 5, tighter=-0.4)
    return make_map("Map16", 380, contents + props(380), speed=5)


def map17():
    # Two limited spawners, spiked walls and pickups.
    contents = [limited_spawner(-8, 150, shots=3, rate=3, first=2), limited_spawner(8, 300, shots=3, rate=3, first=20),
                pickup(0, 60, "Charge"), pickup(-10, 200, "Bomb")] + wall_row(100, "WallSpiked") + \
        wall_row(230, "WallSpiked") + [block(0, 360, w=7, h=11, d=3)]
    contents += duck_pairs((20, 170, 255, 375), 5, tighter=0.25)
    return make_map("Map17", 400, contents + props(400), speed=5)


def map18():
    # An unlimited spawner, armoured walls and a cluster for bombs.
    contents = unlimited_spawner(0, 420, rate=5, first=3) + wall_row(90, "WallArmoured") + \
        [pickup(-6, 130, "Bomb"), pickup(6, 150, "Bomb")]
    for z in (220, 223, 226):
        contents += wall_row(z)
    contents += wall_row(300, "WallArmoured") + [block(8, 340, w=7, h=11, d=3)]
    contents += duck_pairs((20, 175, 355), 5, tighter=0.25)
    return make_map("Map18", 380, contents + props(380), speed=5)


def map19():
    # Everything once more at speed 5.
    contents = wall_row(70, "WallArmoured") + [limited_spawner(10, 190, shots=3, rate=3, first=4)] + \
        wall_row(140, "WallSpiked") + duck_pairs((20, 95, 220, 360), 5, tighter=0.25) + [pickup(-8, 250, "Bomb"), pickup(8, 270, "Bomb")]
    for z in (330, 333, 336):
        contents += wall_row(z)
    contents += rock_line(400) + [piece_spawner(-22, 100), block(-8, 420, w=7, h=11, d=3)]
    return make_map("Map19", 450, contents + props(450), speed=5)


# Boss maps: an arena (PlatformBoss, which the levers turn) with the boss on it, facing the mecha. The
# standing boss waits 24 ahead (its attacks reach the mecha's hull, flying takes the mecha over them); the
# turning one starts looking away, turns to the mecha and attacks more often; in the chase the mecha backs
# away (speed -5) and the boss walks after it at 6, closing in at 1 a second from 45 ahead.
def boss_map(name, boss_z, speed=0, chase=False, turn=0, delay=4, life=100, items=()):
    tuning = {k: v for k, v in (("delayAttack", delay), ("life", life)) if v != {"delayAttack": 4, "life": 100}[k]}
    arena = obj("PlatformBoss", pos=(0, 0, boss_z), children=[
        obj("Floor", pos=(0, -0.45, 0), scale=(30, 1, 30), components=[mesh("Cylinder", "#5A4A52")]),
        obj(None, prefab="Prefabs/Boss", rot=(0, 180 + turn, 0),
            overrides={"": {"components": {"Boss": tuning}}} if tuning else None)])
    length = 500 if chase else 120
    children = [obj("Ground", pos=(0, -0.5, (boss_z - length) / 2 if chase else 20), scale=(80, 1, length + 60),
                    components=[mesh("Cube", "#4A5A44")]), arena]
    if items:
        children.append(obj("Items", children=[pickup(x, z, k) for x, z, k in items]))
    fields = dict(mecha=asset("Prefabs/MechaBoss"), speedMecha=speed, isBoss=True, chase=chase,
                  PlatformBoss={"ref": "PlatformBoss", "component": "Transform"})
    return obj(name, components=[comp("Map", **fields)], children=children)


def boss_maps():
    return [boss_map("Boss0", 24), boss_map("Boss1", 24, turn=120, delay=4, life=110),
            boss_map("Boss2", 45, speed=-5, chase=True, delay=4, life=240)]


def rock_line(z):
    return [rock(-10, z, 2), rock(10, z + 60, 2)]


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "assets")
    out = os.path.join(root, "Maps")
    os.makedirs(out, exist_ok=True)
    for m in (map0(), map1(), map2(), map3(), map4(), map5(), map6(), map7(), map8(), map9(), map10(), map11(),
              map12(), map13(), map14(), map15(), map16(), map17(), map18(), map19()):
        jsonfmt.write(os.path.join(out, m["name"] + ".json"), m)
    os.makedirs(os.path.join(out, "Bosses"), exist_ok=True)
    for m in boss_maps():
        jsonfmt.write(os.path.join(out, "Bosses", m["name"] + ".json"), m)


if __name__ == "__main__":
    main()
