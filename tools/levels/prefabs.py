#!/usr/bin/env python3
"""Writes the mecha, the pilot's body, the obstacles, pickups, win zone, bomb and effects into
assets/Prefabs/. Art is primitive meshes with coloured materials.

World frame: the mecha stands at the origin facing +z. Its hitbox spans y 0..7; the cockpit floor's top is
at y 7.5, where the pilot walks among the stations."""
from constants import LAYERS, STATION_KINDS
import math
import os
import sys

import bonuses
import framework_ui
import boss
import hazards
import jsonfmt
import skins
from content import (animator, asset, box, capsule, comp, image, label, mesh, obj, part, particles, rect, ref,
                     rigidbody, skinned, text)

MECHA_LAYER = LAYERS["Mecha"]  # the mecha, its cockpit and the pilot
OBSTACLE_LAYER = LAYERS["Obstacles"]

# The cockpit: a floor with a low rim, inside invisible walls as high as the pilot. COCKPIT_Y is the
# floor's bottom; its top (where the pilot walks) is 0.5 higher.
COCKPIT_Y = 7.0
INNER_X, INNER_Z = 3.3, 3.85  # half extents of the walkable floor, inside the walls
WALL = 0.2
RIM_HEIGHT = 0.45  # the visible rim above the floor
BOUND_HEIGHT = 2.0  # the invisible walls above the floor: the pilot cannot climb them
PILOT_RADIUS = 0.25

# Hitbox of the mecha: the collider that obstacles hit and that a recovery switches off: the body under
# the cockpit, as wide and deep as the cockpit. The cockpit's floor and invisible walls above it (children
# of the same body) hit too, so the volume that meets obstacles is the whole visible mecha, from the
# ground to the top of the walls (9.5): what hits is what a player sees touch it. The pilot inside is
# never inside the hitbox.
HITBOX_SIZE = [2 * (INNER_X + WALL), COCKPIT_Y, 2 * (INNER_Z + WALL)]
HITBOX_CENTER = [0, HITBOX_SIZE[1] / 2, 0]

# Stations on the cockpit floor: name, flags, (x, z), kind of handle, colour. Each stands on a round pad
# whose top is exactly where the pilot's feet turn it on (PAD_RADIUS). The pads are in convex position round
# the floor's centre, mirrored left and right, spaced as wide as the floor allows: the straight run between
# any two of them (and from the departure point or the centre) passes clear of every other pad, with the
# pilot's width and a margin, so nothing switches on by the way. The departure point is the back-centre
# place; the plain mecha's fly station is the diver's dive station.
PAD_RADIUS = 0.48
PAD_SPOTS = {"Bomb": (2.55, 1.945), "Boost": (1.15, 3.335), "Charge": (-1.15, 3.335), "Fly": (-2.55, 1.945),
             "Drill": (-2.795, -0.885), "LeverL": (-1.51, -3.175), "LeverR": (1.51, -3.175),
             "Gun": (2.795, -0.885)}
DEPARTURE = (0, -3.48)
STATIONS = [
    ("LeverL", {"moverL": True}, PAD_SPOTS["LeverL"], "lever", "#3FA7FF"),
    ("LeverR", {"moverR": True}, PAD_SPOTS["LeverR"], "lever", "#3FA7FF"),
    ("Drill", {"drill": True}, PAD_SPOTS["Drill"], "drill", "#B07FE0"),
    ("Gun", {"gun": True}, PAD_SPOTS["Gun"], "gun", "#E04848"),
    ("Fly", {"fly": True}, PAD_SPOTS["Fly"], "fly", "#7FE07F"),
    ("Dive", {"dive": True}, PAD_SPOTS["Fly"], "dive", "#3FD0D0"),
    ("Bomb", {"bomb": True}, PAD_SPOTS["Bomb"], "bomb", "#505050"),
    ("Charge", {"charge": True}, PAD_SPOTS["Charge"], "charge", "#FFD23F"),
    ("Boost", {"boost": True}, PAD_SPOTS["Boost"], "boost", "#FF8A1F"),
]
# The station kinds are GameStations::kKinds of src/core/gamelayers.h, the C++ code's one source.
if [s[0] for s in STATIONS] != STATION_KINDS:
    raise SystemExit("tools/levels/prefabs.py: STATIONS are not GameStations::kKinds of src/core/gamelayers.h")
# The part of the mecha a station drives (its `animator`).
STATION_PARTS = {"Gun": "Model/Hips/ArmR", "Drill": "Model/Hips/ArmL", "Bomb": "Model/Hips/Hatch"}


def icon(kind, color):
    """A station's sign on its cap, made of primitives, readable from the camera above and behind."""
    dark = "#20252B"
    if kind == "boost":  # a double chevron pointing ahead
        return [obj("Chev%d" % i, pos=(sx * 0.09, 0.05, dz), rot=(0, sx * 45, 0), scale=(0.08, 0.06, 0.3),
                    components=[mesh("Cube", dark)]) for i, (sx, dz) in enumerate(
                        [(1, 0.05), (-1, 0.05), (1, -0.15), (-1, -0.15)])]
    if kind == "dive":  # a chevron pointing down the screen (back)
        return [obj("Chev%d" % i, pos=(sx * 0.09, 0.05, 0), rot=(0, -sx * 45, 0), scale=(0.08, 0.06, 0.3),
                    components=[mesh("Cube", dark)]) for i, sx in enumerate((1, -1))]
    if kind == "charge":  # a bolt
        return [obj("Bolt0", pos=(0.05, 0.05, 0.1), rot=(0, 30, 0), scale=(0.08, 0.06, 0.28),
                    components=[mesh("Cube", dark)]),
                obj("Bolt1", pos=(0, 0.05, 0), rot=(0, 90, 0), scale=(0.08, 0.06, 0.16), components=[mesh("Cube", dark)]),
                obj("Bolt2", pos=(-0.05, 0.05, -0.1), rot=(0, 30, 0), scale=(0.08, 0.06, 0.28),
                    components=[mesh("Cube", dark)])]
    if kind == "fly":  # wings
        return [obj("Wing", pos=(0, 0.05, 0), scale=(0.5, 0.05, 0.12), components=[mesh("Cube", dark)]),
                obj("Body", pos=(0, 0.06, 0), scale=(0.1, 0.06, 0.34), components=[mesh("Cube", dark)])]
    if kind == "bomb":  # a bomb with its fuse
        return [obj("Ball", pos=(0, 0.14, 0), scale=0.3, components=[mesh("Sphere", "#101010")]),
                obj("Fuse", pos=(0, 0.3, 0), scale=(0.05, 0.06, 0.05), components=[mesh("Cylinder", "#FFB040")])]
    if kind == "gun":  # a barrel pointing ahead
        return [obj("Barrel", pos=(0, 0.1, 0.05), rot=(90, 0, 0), scale=(0.12, 0.2, 0.12),
                    components=[mesh("Cylinder", dark)]),
                obj("Grip", pos=(0, 0.07, -0.12), scale=(0.1, 0.08, 0.12), components=[mesh("Cube", dark)])]
    if kind == "drill":  # a bit narrowing ahead
        return [obj("Bit%d" % i, pos=(0, 0.1, -0.1 + 0.11 * i), rot=(90, 0, 0), scale=(w, 0.06, w),
                    components=[mesh("Cylinder", dark)]) for i, w in enumerate((0.28, 0.2, 0.12))]
    return []


def station(name, flags, xz, kind, color):
    x, z = xz
    if kind == "lever":
        handle = "Handle"
        arrow = 1 if flags.get("moverR") else -1
        visual = [
            obj("Base", pos=(0, 0.1, 0), scale=(0.56, 0.2, 0.4), components=[mesh("Cube", "#50565E")]),
            # Which way it steps: an arrow on the pad pointing left or right.
            obj("Arrow", pos=(arrow * 0.2, 0.22, -0.3), rot=(0, 90, 0), scale=(0.08, 0.05, 0.3),
                components=[mesh("Cube", "#FFFFFF")]),
            obj("Handle", pos=(0, 0.2, 0), rot=(-25, 0, 0), children=[
                obj("Grip", pos=(0, 0.35, 0), scale=(0.1, 0.7, 0.1), components=[mesh("Cylinder", "#B0B6BE")]),
                obj("Knob", pos=(0, 0.75, 0), scale=0.28, components=[mesh("Sphere", color)])]),
        ]
    else:
        handle = "Cap"
        visual = [
            obj("Base", pos=(0, 0.06, 0), scale=(0.58, 0.06, 0.58), components=[mesh("Cylinder", "#50565E")]),
            obj("Cap", pos=(0, 0.18, 0), children=[
                obj("Top", scale=(0.5, 0.08, 0.5), components=[mesh("Cylinder", color)]),
                obj("Sign", scale=1.15, children=icon(kind, color))]),
        ]
    fields = dict(flags)
    fields["commands"] = ref("Cockpit/Activator/%s/%s" % (name, handle))  # paths start at the mecha's root
    # The visible top: a disc lit while the station is on. The trigger is an upright capsule of the same
    # radius whose straight part spans the pilot's feet, so the pilot's capsule meets it exactly when the
    # feet overlap the disc.
    pad = obj("Pad", pos=(0, 0.01, 0), scale=(2 * PAD_RADIUS, 0.01, 2 * PAD_RADIUS),
              components=[mesh("Cylinder", color)])
    fields["pad"] = ref("Cockpit/Activator/%s/Pad" % name, "MeshRenderer")
    trigger = comp("CapsuleCollider", radius=PAD_RADIUS, height=2 + 2 * PAD_RADIUS, center=[0, 0.5, 0],
                   isTrigger=True)
    comps = [trigger, animator("Lever" if kind == "lever" else "Button"), comp("Activator", **fields)]
    if flags.get("bomb"):
        comps[-1]["BombTemplate"] = asset("Prefabs/Bomb")
    return obj(name, pos=(x, 0, z), layer=MECHA_LAYER, active=(name != "Dive"), components=comps,
               children=[pad] + visual)


PANEL_LABEL = "#101418"  # dark labels: every panel colour is light, so dark text reads at 4.5:1 or more
PANEL_BUTTON = (240, 200)


def panel_button(parent, name, station_name, label_text, pos, color, held=True, fill=False, switch=False):
    """A panel button bound to a station; `fill` makes it a one-shot with a refill. References are paths
    from the mecha's root; `parent` is the button's parent path."""
    me = parent + "/" + name
    # Pressed, the face keeps its shape and colour and gains a dark inset ring.
    sa = comp("SwitchActive", Element=ref(me, "Image"), shouldHeld=held, shouldSwitch=switch,
              SpriteActive="Sprites/PanelPressed", SpriteNotActive="Sprites/Panel",
              _activator=ref("Cockpit/Activator/" + station_name, "Activator"))
    # The word is a localisation key, shown in the player's language like every other control's.
    children = [obj("Label", components=[rect((0, 0), (PANEL_BUTTON[0] - 10, 80)),
                                         text(label_text, 48, PANEL_LABEL), comp("I18nElement")])]
    if fill:
        sa["FillamountButton"] = ref(me + "/Fill", "Image")
        children.insert(0, obj("Fill", components=[rect((0, 0), (180, 180)),
                                                   image("#FFFFFF60", "Sprites/Circle", filled=True, raycast=False)]))
    x, y = pos
    return obj(name, layer=5, components=[rect((x, y), PANEL_BUTTON, anchor=(0.5, 0)),
                                          image(color, "Sprites/Panel"), sa, comp("SwitchPointer")],
               children=children)


def mecha_canvas():
    # The panel fills the bottom of the screen (reference 1248 x 2688); the HUD keeps the upper part.
    # Positions are from the bottom centre of each half.
    pc = "MechaCanvas/PanelControl"
    bottom = dict(anchor=(0.5, 0), pivot=(0.5, 0))
    control = obj("Control", layer=5, components=[rect((0, 0), (1248, 600), **bottom)], children=[
        panel_button(pc + "/Control", "bLeverL", "LeverL", "LEFT", (-420, 150), "#3FA7FF"),
        panel_button(pc + "/Control", "bBoost", "Boost", "BOOST", (0, 150), "#FF8A1F"),
        panel_button(pc + "/Control", "bLeverR", "LeverR", "RIGHT", (420, 150), "#3FA7FF"),
        panel_button(pc + "/Control", "bFly", "Fly", "FLY", (-210, 400), "#7FE07F"),
        panel_button(pc + "/Control", "bChargeStation", "Charge", "CHARGE", (210, 400), "#FFD23F"),
    ])
    button = obj("Button", layer=5, components=[rect((0, 600), (1248, 300), **bottom)], children=[
        panel_button(pc + "/Button", "bGun", "Gun", "GUN", (-450, 150), "#F06060"),
        panel_button(pc + "/Button", "bDrill", "Drill", "DRILL", (-150, 150), "#B07FE0"),
        panel_button(pc + "/Button", "bBombStation", "Bomb", "BOMB", (150, 150), "#9A9A9A", fill=True),
        # Only a mecha that uses its dive station shows the dive button.
        dict(panel_button(pc + "/Button", "bDive", "Dive", "DIVE", (450, 150), "#3FD0D0", held=False), active=False),
    ])
    swap = panel_button(pc, "bSwap", "LeverL", "SWAP", (0, 1000), "#A0A0A0", held=False, switch=True)
    # Lifted above the ad banner at the bottom of the screen.
    panel = obj("PanelControl", layer=5, active=False, components=[rect((0, 200), (1248, 1120), **bottom)],
                children=[control, button, swap])
    toggle = obj("bPanel", layer=5, components=[
        rect((-120, -420), (180, 180), anchor=(1, 1)), image("#303A48", "Sprites/Panel"), comp("Button"),
        comp("SwitchCharacterPanel", ImageSwitch=ref("MechaCanvas/bPanel/Icon", "Image"), SpriteCharacter="Sprites/Character",
             SpritePanel="Sprites/ControlPanel")],
        children=[obj("Icon", layer=5, components=[rect((0, 0), (130, 130)),
                                                   image("#FFFFFF", "Sprites/ControlPanel", raycast=False)])])
    return obj("MechaCanvas", layer=5, active=False, components=[rect((0, 0), (1248, 2688)), comp("Canvas", sortingOrder=1)],
               children=[panel, toggle])


# The drill's reach: a "Destroyer" volume across most of the mecha's width (inside its sides, so a block
# sliding into the side meets the body first) that the drilling clip pushes out in front
# of the body (DRILL_OUT) and pulls back inside it at rest (DRILL_IN), both in the drill arm's frame.
DRILL_IN = [2.95, -4.8, -3.65]  # the drill arm sits on the cockpit's front-left corner, 4.3 above the hips
DRILL_OUT = [2.95, -4.8, 1.9]


def drill_reach():
    return obj("DrillReach", tag="Destroyer", layer=hazards.PROJECTILE_LAYER, pos=DRILL_IN,
               components=[box(size=[6.4, 6, 3], trigger=True)])


def mecha_model():
    mats = [("MechaHull0", "#2F4A6B"), ("MechaHull1", "#3E5F88"), ("MechaHull2", "#5077A6"), ("MechaHull3", "#6A93C4")]
    depth = 2 * INNER_Z  # the torso carries the cockpit: as deep as it, a little narrower
    parts = [
        part("Hips", "Cube", 2, pos=(0, 1.5, 0), scale=(2 * INNER_X - 0.6, 3.0, depth - 0.4)),  # torso
        part("Hips", "Cube", 3, pos=(0, 2.0, depth / 2 - 0.15), scale=(3.6, 0.8, 0.2)),          # visor strip
        # Legs reach from the hips down into the feet, whatever the swing: a foot never parts from its leg.
        part("Hips/LegL", "Cube", 1, pos=(0, -1.85, 0), scale=(1.3, 3.7, 1.5)),
        part("Hips/LegL/FootL", "Cube", 0, pos=(0, 0.2, 0.3), scale=(1.8, 0.5, 2.4)),
        part("Hips/LegR", "Cube", 1, pos=(0, -1.85, 0), scale=(1.3, 3.7, 1.5)),
        part("Hips/LegR/FootR", "Cube", 0, pos=(0, 0.2, 0.3), scale=(1.8, 0.5, 2.4)),
        # The arms are turrets on the cockpit's front corners, reaching ahead where the camera sees them.
        part("Hips/ArmL", "Cube", 3, scale=(0.8, 0.6, 1.0)),
        part("Hips/ArmL/Bit/Spin", "Cylinder", 0, pos=(0, 0.7, 0), scale=(0.5, 0.7, 0.5)),
        part("Hips/ArmL/Bit/Spin", "Cylinder", 1, pos=(0, 1.6, 0), scale=(0.25, 0.25, 0.25)),
        part("Hips/ArmR", "Cube", 3, scale=(0.8, 0.6, 1.0)),
        part("Hips/ArmR/Barrel", "Cylinder", 0, rot=(90, 0, 0), scale=(0.35, 0.9, 0.35)),
        part("Hips/Hatch/Lid", "Cube", 1, pos=(0, 0, -0.3), scale=(1.2, 0.12, 0.7)),
    ]
    arm_x, arm_z = INNER_X - 0.35, INNER_Z - 0.2
    hips = obj("Hips", pos=(0, 4, 0), children=[
        obj("LegL", pos=(-1.9, 0, 0), children=[obj("FootL", pos=(0, -3.7, 0))]),
        obj("LegR", pos=(1.9, 0, 0), children=[obj("FootR", pos=(0, -3.7, 0))]),
        obj("ArmL", pos=(-arm_x, 4.3, arm_z), components=[animator("Drill")],
            children=[obj("Bit", pos=(0, 0, 0.5), rot=(90, 0, 0), children=[obj("Spin")]), drill_reach()]),
        # The gun's firing clip calls Shoot on each shot.
        obj("ArmR", pos=(arm_x, 4.3, arm_z), components=[
            animator("Gun"), comp("ArmGun", fireBall=asset("Prefabs/Bullet"),
                                  shootPos=ref("Model/Hips/ArmR/Barrel/Muzzle", "Transform"))],
            children=[obj("Barrel", pos=(0, 0, 1.3), children=[obj("Muzzle", pos=(0, 0, 1.0))])]),
        # The bomb hatch opens in the floor by the front rim, between the boost and charge pads.
        obj("Hatch", pos=(0, 3.52, INNER_Z - 0.35), components=[animator("Hatch")], children=[obj("Lid")]),
    ])
    return obj("Model", components=[skinned(mats, parts)], children=[hips])


def cockpit():
    rim = lambda n, p, sc: obj(n, pos=p, scale=sc, components=[mesh("Cube", "#8894A0")])
    # Invisible walls as high as the pilot: a run cannot climb them.
    bound = lambda n, p, sc: obj(n, pos=p, scale=sc, layer=MECHA_LAYER, components=[box()])
    ox, oz = INNER_X + WALL / 2, INNER_Z + WALL / 2
    lx, lz = 2 * (INNER_X + WALL), 2 * (INNER_Z + WALL)
    ry, by = 0.5 + RIM_HEIGHT / 2, 0.5 + BOUND_HEIGHT / 2
    stations = []
    for name, flags, xz, kind, color in STATIONS:
        st = station(name, flags, xz, kind, color)
        if name in STATION_PARTS:
            # References are paths from the prefab's root.
            st["components"][-1]["animator"] = ref(STATION_PARTS[name], "Animator")
        stations.append(st)
    walk = [2 * (INNER_X - PILOT_RADIUS), BOUND_HEIGHT, 2 * (INNER_Z - PILOT_RADIUS)]
    return obj("Cockpit", pos=(0, COCKPIT_Y, 0), components=[
        # Where the pilot's feet may be: runs stop at the walls, and a pilot found outside is put back.
        comp("CockpitBounds", center=[0, 0.5 + BOUND_HEIGHT / 2, 0], size=walk)], children=[
        obj("Floor", pos=(0, 0.25, 0), scale=(lx, 0.5, lz), layer=MECHA_LAYER,
            components=[box(), mesh("Cube", "#66707C")]),
        rim("RimF", (0, ry, oz), (lx, RIM_HEIGHT, WALL)),
        rim("RimB", (0, ry, -oz), (lx, RIM_HEIGHT, WALL)),
        rim("RimL", (-ox, ry, 0), (WALL, RIM_HEIGHT, lz)),
        rim("RimR", (ox, ry, 0), (WALL, RIM_HEIGHT, lz)),
        bound("WallF", (0, by, oz), (lx, BOUND_HEIGHT, WALL)),
        bound("WallB", (0, by, -oz), (lx, BOUND_HEIGHT, WALL)),
        bound("WallL", (-ox, by, 0), (WALL, BOUND_HEIGHT, lz)),
        bound("WallR", (ox, by, 0), (WALL, BOUND_HEIGHT, lz)),
        obj("Departure", pos=(DEPARTURE[0], 0.5, DEPARTURE[1])),
        obj("Activator", pos=(0, 0.5, 0), children=stations),
    ])


def smoke_puffs(side):
    # Out of the torso's flank, low and sideways: smoke never rises over the cockpit or between it and
    # the camera. Dark and dense enough to read on the green road beside the mecha: it is the only sign
    # that the next hit ends the run.
    return obj("Smoke" + ("L" if side < 0 else "R"), pos=(side * (INNER_X - 0.4), 4.2, -1.0),
               rot=(0, 0, -side * 80), components=[particles(
                   looping=True, rateOverTime=16, startLifetime=[1.0, 1.6], startSpeed=[1.5, 2.5],
                   startSize=[0.8, 1.3], startColor={"min": "#202020E0", "max": "#484848D0"}, shape="Cone",
                   shapeRadius=0.3, shapeAngle=10, endSizeMultiplier=2.0, endAlphaMultiplier=0)])


def mecha():
    return obj("Mecha", tag="Mecha", layer=MECHA_LAYER, components=[
        rigidbody(kinematic=True, gravity=False),
        box(size=HITBOX_SIZE, center=HITBOX_CENTER),
        animator("Mecha"),
        comp("Mecha", MechaCanvas=ref("MechaCanvas"), Button=ref("MechaCanvas/PanelControl/Button"),
             Control=ref("MechaCanvas/PanelControl/Control"), Activator=ref("Cockpit/Activator"),
             PanelControl=ref("MechaCanvas/PanelControl"), Smoke=ref("Smoke"),
             Departure=ref("Cockpit/Departure", "Transform"), FootL=ref("Model/Hips/LegL/FootL", "Transform"),
             FootR=ref("Model/Hips/LegR/FootR", "Transform"), meshRenderer=ref("Model", "SkinnedMeshRenderer")),
    ], children=[
        mecha_model(),
        cockpit(),
        obj("Smoke", active=False, children=[smoke_puffs(-1), smoke_puffs(1)]),
        mecha_canvas(),
    ])


def mecha_diver():
    # The same mecha with its dive station in use instead of the fly station: it starts every level in
    # the air, and the dive station brings it down while the pilot stands on it.
    return obj(None, prefab="Prefabs/Mecha", overrides={
        "Cockpit/Activator/Dive": {"active": True}, "Cockpit/Activator/Fly": {"active": False},
        "MechaCanvas/PanelControl/Button/bDive": {"active": True},
        "MechaCanvas/PanelControl/Control/bFly": {"active": False}})


def mecha_boss():
    # The same mecha for boss fights: the fly pad beside the gun (where the bomb pad stands on the plain
    # mecha, the bomb pad takes the fly pad's place), so that a walking pilot steps from firing to flying
    # over a blow in half a second. The gun sits between the fly pad and the right lever, the three stations a
    # fight on foot takes.
    at = {name: xz for name, _, xz, _, _ in STATIONS}
    place = lambda xz: {"position": [xz[0], 0, xz[1]]}
    return obj(None, prefab="Prefabs/Mecha", overrides={
        "Cockpit/Activator/Fly": place(at["Bomb"]), "Cockpit/Activator/Bomb": place(at["Fly"])})


def obstacle(name, kind, color):
    # Held still (every axis frozen) until a shockwave or a blast releases it.
    return obj(name, tag="Obstacles", layer=OBSTACLE_LAYER, components=[
        rigidbody(mass=1, constraints="FreezeAll"), box(), mesh(kind, color)])


def item(name, kind, color):
    return obj(name, tag="Item", components=[
        box(size=[2, 2, 2], trigger=True), comp("Item", itemType=kind)], children=[
        obj("Orb", scale=1.2, components=[mesh("Sphere", color)]),
        obj("Ring", scale=(1.8, 0.1, 1.8), components=[mesh("Cylinder", "#FFFFFF")])])


def win_zone():
    return obj("WinZone", components=[box(size=[90, 40, 4], center=[0, 20, 0], trigger=True), comp("WinZone")],
               children=[obj("Line", pos=(0, 0.05, 0), scale=(40, 0.1, 2), components=[mesh("Cube", "#FFFFFF")]),
                         obj("PostL", pos=(-19, 6, 0), scale=(0.8, 12, 0.8), components=[mesh("Cube", "#20C060")]),
                         obj("PostR", pos=(19, 6, 0), scale=(0.8, 12, 0.8), components=[mesh("Cube", "#20C060")]),
                         obj("Banner", pos=(0, 12, 0), scale=(38.8, 1.5, 0.4), components=[mesh("Cube", "#20C060")])])


def burst(name, count, color, speed, size, lifetime=0.6):
    return obj(name, components=[particles(
        looping=False, duration=lifetime, rateOverTime=0, bursts=[{"time": 0, "count": count}],
        startLifetime=[lifetime * 0.6, lifetime], startSpeed=speed, startSize=size, startColor=color,
        shape="Sphere", shapeRadius=0.5, endSizeMultiplier=0.3, endAlphaMultiplier=0, stopAction="Destroy",
        simulationSpace="World")])


def speed_fx():
    return obj("FxSpeed", components=[particles(
        looping=True, playOnAwake=False, rateOverTime=40, startLifetime=[0.3, 0.5], startSpeed=[12, 18],
        startSize=[0.1, 0.25], startColor="#FFFFFFB0", shape="Cone", shapeRadius=3, shapeAngle=5,
        endAlphaMultiplier=0)])


def pilot():
    # The one pilot of the game (the main scene holds an instance): its templates and its body.
    return obj("Pilot", components=[comp(
        "Player", Bomb=asset("Prefabs/Bomb"), LoseShield=asset("Prefabs/FxLoseShield"),
        Shockwave=asset("Prefabs/FxShockwave"), Pickup=asset("Prefabs/FxPickup"), Speed=asset("Prefabs/FxSpeed"),
        smallPiece=asset("Prefabs/SmallPiece"), Drone=asset("Prefabs/Drone"),
        Invincible=asset("Prefabs/FxInvincible"), shield=asset("Prefabs/ShieldBubble"),
        character=ref("PilotBody", "Character"))], children=[obj(None, prefab="Prefabs/PilotBody")])


def joystick():
    # For the in-game menu's canvas: the base (hidden until a pan) with the knob inside it.
    return obj("Joystick", layer=5, components=[rect((0, 0), (10, 10)), comp(
        "UiJoystick", iBg=ref("Base", "Image"), iPoint=ref("Base/Knob", "Image"))], children=[
        obj("Base", layer=5, components=[rect((0, 0), (400, 400)), image("#FFFFFF80", "Sprites/Ring", raycast=False)],
            children=[obj("Knob", layer=5, components=[rect((0, 0), (160, 160)),
                                                       image("#FFFFFFC0", "Sprites/Circle", raycast=False)])])])


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "assets")
    out = os.path.join(root, "Prefabs")
    os.makedirs(out, exist_ok=True)
    files = {
        "Mecha": mecha(),
        "MechaDiver": mecha_diver(),
        "MechaBoss": mecha_boss(),
        "Pilot": pilot(),
        "Joystick": joystick(),
        "Block": obstacle("Block", "Cube", "#C0603A"),
        "Crate": obstacle("Crate", "Cube", "#B08850"),
        "Pillar": obstacle("Pillar", "Cylinder", "#9A5ABF"),
        "ItemBomb": item("ItemBomb", "Bomb", "#303030"),
        "ItemCharge": item("ItemCharge", "Charge", "#FFD23F"),
        "WinZone": win_zone(),
        "FxSpeed": speed_fx(),
        "FxShockwave": burst("FxShockwave", 30, "#D8C8A0C0", [6, 10], [0.6, 1.2], 0.7),
        "FxPickup": burst("FxPickup", 20, "#FFF0A0", [3, 6], [0.2, 0.5], 0.5),
        "FxLoseShield": burst("FxLoseShield", 40, "#60C0FF", [5, 9], [0.3, 0.6], 0.6),
    }
    files.update(hazards.prefabs())
    files.update(framework_ui.prefabs())
    files.update(boss.prefabs())
    files.update(bonuses.prefabs())
    files.update(skins.prefabs())
    for name, o in files.items():
        jsonfmt.write(os.path.join(out, name + ".json"), o)


if __name__ == "__main__":
    main()
