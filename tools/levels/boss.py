"""The boss: its model (primitives on a jointed rig), its animator controller, its effects and its life bar.

The boss stands with its back to +z of its own frame turned towards the mecha (its forward is local +z).
Attacks reach the mecha low (y 0.5..4.5 of the map), so a flying mecha (the map sinks 7) is out of reach;
the slam's earthquake hurts only a mecha on the ground too."""
from constants import LAYERS
from content import box, comp, image, mesh, obj, part, particles, rect, ref, rigidbody, skinned, text, animator, asset

BOSS_LAYER = LAYERS["Boss"]
HIPS_Y = 7.0
BODY_SIZE = [10, 18, 8]   # the trigger that "Destroyer" colliders enter
BODY_CENTER = [0, 9, 0]
# The attack volume, in the hips' frame: a shock wave low over the ground, folded away inside the body at
# rest, that the swipe sends along the ground at the height of the mecha's hull. The boss stands 24 ahead
# of the mecha, whose front is 4.05 ahead of its centre: the wave ends over the mecha's front half.
BOSS_Z = 24
REACH_IN = [0, -3, 0]
REACH_OUT = [0, -4.5, BOSS_Z - 3]
ATTACKS = ["Swipe", "Slam"]


def fx(name, count, colors, speed, size, lifetime, radius=1.0):
    return obj(name, components=[particles(
        looping=False, duration=lifetime, rateOverTime=0, bursts=[{"time": 0, "count": count}],
        startLifetime=[lifetime * 0.6, lifetime], startSpeed=speed, startSize=size, startColor=colors,
        shape="Sphere", shapeRadius=radius, endSizeMultiplier=0.3, endAlphaMultiplier=0, stopAction="Destroy",
        simulationSpace="World")])


def quake_piece():
    # One piece of an earthquake ring: a slab heaved out of the ground with a puff of dust; the boss's
    # handler removes it after 2 s.
    dust = particles(looping=False, duration=0.8, rateOverTime=0, bursts=[{"time": 0, "count": 8}],
                     startLifetime=[0.4, 0.8], startSpeed=[2, 4], startSize=[0.8, 1.6], startColor="#A08A6AC0",
                     shape="Sphere", shapeRadius=1, endAlphaMultiplier=0, simulationSpace="World")
    return obj("FxEarthquake", components=[dust], children=[
        obj("Slab", pos=(0, -2.4, 0), rot=(12, 0, 8), scale=(3.2, 1.2, 2.4), components=[mesh("Cube", "#7A6048")])])


def model():
    mats = [("BossHide", "#6B2E3A"), ("BossArmour", "#9A3B3B"), ("BossDark", "#2A1A20"), ("BossEye", "#FFE040")]
    parts = [
        part("Hips", "Cube", 1, pos=(0, 3.5, 0), scale=(8, 7, 5.5)),              # torso
        part("Hips", "Cube", 2, pos=(0, 0, 0), scale=(6, 1.5, 4.5)),              # belt
        part("Hips/Head", "Sphere", 0, pos=(0, 1.6, 0.3), scale=(4.2, 3.6, 4.2)),
        part("Hips/Head", "Cube", 3, pos=(-0.9, 2.0, 2.2), scale=(0.8, 0.5, 0.3)),  # eyes
        part("Hips/Head", "Cube", 3, pos=(0.9, 2.0, 2.2), scale=(0.8, 0.5, 0.3)),
        part("Hips/Head", "Cube", 2, pos=(0, 3.6, 0), rot=(0, 0, 45), scale=(1.2, 1.2, 1.2)),  # horn
        part("Hips/ArmL", "Cube", 0, pos=(0, -3, 0), scale=(1.8, 6.5, 1.8)),
        part("Hips/ArmL/FistL", "Cube", 2, scale=(2.8, 2.8, 2.8)),
        part("Hips/ArmR", "Cube", 0, pos=(0, -3, 0), scale=(1.8, 6.5, 1.8)),
        part("Hips/ArmR/FistR", "Cube", 2, scale=(2.8, 2.8, 2.8)),
        part("Hips/LegL", "Cube", 0, pos=(0, -3.5, 0), scale=(2.4, 7, 2.8)),
        part("Hips/LegL", "Cube", 2, pos=(0, -6.8, 0.6), scale=(2.8, 0.8, 4)),
        part("Hips/LegR", "Cube", 0, pos=(0, -3.5, 0), scale=(2.4, 7, 2.8)),
        part("Hips/LegR", "Cube", 2, pos=(0, -6.8, 0.6), scale=(2.8, 0.8, 4)),
    ]
    roar = particles(looping=False, playOnAwake=False, duration=0.6, rateOverTime=0,
                     bursts=[{"time": 0, "count": 25}], startLifetime=[0.4, 0.7], startSpeed=[6, 10],
                     startSize=[0.6, 1.2], startColor={"min": "#FFB040", "max": "#FF4010"}, shape="Cone",
                     shapeRadius=1, shapeAngle=25, endAlphaMultiplier=0, simulationSpace="World")
    hips = obj("Hips", pos=(0, HIPS_Y, 0), children=[
        obj("Head", pos=(0, 7, 0), children=[obj("Roar", pos=(0, 1.5, 2.5), components=[roar])]),
        obj("ArmL", pos=(-5.2, 6, 0), children=[obj("FistL", pos=(0, -6.8, 0))]),
        obj("ArmR", pos=(5.2, 6, 0), children=[obj("FistR", pos=(0, -6.8, 0))]),
        obj("LegL", pos=(-2.4, 0, 0)),
        obj("LegR", pos=(2.4, 0, 0)),
        # The attack volume the clips push out in front of the boss (a hit for the mecha it touches).
        obj("TriggerAttack", tag="Attack", layer=BOSS_LAYER, pos=REACH_IN,
            components=[rigidbody(kinematic=True, gravity=False), box(size=[12, 4, 3], trigger=True)],
            children=[obj("Wave", scale=(0.01, 0.01, 0.01), children=[
                obj("Crest", scale=(12, 2.5, 1.2), components=[mesh("Cube", "#FF5A2A")])])]),
    ])
    return obj("Model", components=[
        skinned(mats, parts), animator("Boss"),
        comp("BossEvent", particlePlay=[ref("Model/Hips/Head/Roar", "ParticleSystem")],
             Earthquake=asset("Prefabs/FxEarthquake"))], children=[hips])


def life_bar():
    # On the screen, under the HUD's top row: a dark frame, the red bar that trails, the blue bar of the
    # life left, and the boss's name.
    top = dict(anchor=(0.5, 1))

    def bar(name, color):
        c = image(color, raycast=False)
        c.update({"imageType": "Filled", "fillMethod": "Horizontal", "fillOrigin": 0})
        return obj(name, layer=5, components=[rect((0, 0), (630, 56)), c])

    # Above the boss's head, between the HUD's counters and its panel button.
    hp = obj("rectHP", layer=5, components=[rect((0, -600), (660, 90), **top), image("#1A1A22E0", raycast=False)],
             children=[bar("BarRed", "#E03030"), bar("BarBlue", "#3090FF"),
                       obj("Name", layer=5, components=[rect((0, 76), (600, 60)), text("BOSS", 52),
                                                                  comp("I18nElement")])])
    return obj("BossCanvas", layer=5, components=[rect((0, 0), (1248, 2688)), comp("Canvas", sortingOrder=0)],
               children=[hp])


def boss(attacks=None, delay=4, life=100):
    return obj("Boss", layer=BOSS_LAYER, components=[
        rigidbody(kinematic=True, gravity=False),
        box(size=BODY_SIZE, center=BODY_CENTER, trigger=True),
        comp("Boss", Explosion=asset("Prefabs/FxBossExplosion"), Hit=asset("Prefabs/FxBossHit"),
             rectHP=ref("BossCanvas/rectHP", "RectTransform"), BarBlue=ref("BossCanvas/rectHP/BarBlue", "Image"),
             BarRed=ref("BossCanvas/rectHP/BarRed", "Image"),
             TriggerAttack=ref("Model/Hips/TriggerAttack", "BoxCollider"), life=life,
             attackType=list(attacks if attacks is not None else ATTACKS), delayAttack=delay),
    ], children=[
        # The solid core a bomb goes off on: a body of its own, so a contact with the trigger above counts
        # once and a blast takes 2.5 once (only the trigger's object carries the boss).
        obj("Core", layer=BOSS_LAYER, components=[rigidbody(kinematic=True, gravity=False),
                                                  box(size=[8, 16, 6], center=[0, 8, 0])]),
        model(), life_bar()])


def prefabs():
    return {
        "Boss": boss(),
        "FxEarthquake": quake_piece(),
        "FxBossExplosion": fx("FxBossExplosion", 40, {"min": "#FFD040", "max": "#FF3010"}, [6, 12], [1.2, 2.6], 0.8, 1.5),
        "FxBossHit": fx("FxBossHit", 14, "#FFF0A0", [4, 8], [0.3, 0.6], 0.4, 0.3),
    }


# ---- animator ---------------------------------------------------------------------------------------------

def controller():
    # Paths are below the model, which carries the animator.
    from animators import cond, pos, rot, swing, trans
    hips_rest = [0, HIPS_Y, 0]
    walk_len = 1.2
    reach = lambda keys: pos("Hips/TriggerAttack", keys)
    hidden, shown = [0.01, 0.01, 0.01], [1, 1, 1]
    wave = lambda keys: {"path": "Hips/TriggerAttack/Wave", "property": "scale",
                         "keys": [{"time": t, "value": v} for t, v in keys]}
    at_rest = reach([(0, REACH_IN), (1, REACH_IN)])
    swipe = {"name": "Swipe", "loop": False, "length": 1.6, "curves": [
        # The right arm rises behind, sweeps down and forward, and comes back.
        rot("Hips/ArmR", [(0, [0, 0, 0]), (0.6, [-150, 0, -20]), (0.8, [-80, 0, 0]), (1.1, [-80, 0, 0]),
                                (1.6, [0, 0, 0])]),
        rot("Hips", [(0, [0, 0, 0]), (0.6, [-8, 10, 0]), (0.85, [14, -10, 0]), (1.6, [0, 0, 0])]),
        # The wave runs out along the ground from the fist's landing and is gone once it reached the mecha.
        reach([(0, REACH_IN), (0.72, REACH_IN), (0.76, [0, -4.5, 3]), (1.0, REACH_OUT), (1.08, REACH_OUT),
               (1.1, REACH_IN), (1.6, REACH_IN)]),
        wave([(0, hidden), (0.72, hidden), (0.76, shown), (1.08, shown), (1.1, hidden), (1.6, hidden)])],
        "events": [{"time": 0.1, "function": "SoundMonsterBoss1"}, {"time": 0.78, "function": "SoundMonsterBoss2"},
                   {"time": 0.78, "function": "ParticlePlay"}]}
    slam = {"name": "Slam", "loop": False, "length": 1.8, "curves": [
        # Both fists up over the head, then down on the ground: the earthquake starts as they land.
        rot("Hips/ArmL", [(0, [0, 0, 0]), (0.8, [-170, 0, 10]), (1.0, [-60, 0, 0]), (1.4, [-60, 0, 0]), (1.8, [0, 0, 0])]),
        rot("Hips/ArmR", [(0, [0, 0, 0]), (0.8, [-170, 0, -10]), (1.0, [-60, 0, 0]), (1.4, [-60, 0, 0]), (1.8, [0, 0, 0])]),
        pos("Hips", [(0, hips_rest), (0.8, [0, HIPS_Y + 1, 0]), (1.0, [0, HIPS_Y - 1.2, 0.5]), (1.8, hips_rest)]),
        at_rest],
        "events": [{"time": 0.2, "function": "SoundMonsterBoss3"}, {"time": 1.0, "function": "SoundMonsterBoss3bis"},
                   {"time": 1.0, "function": "ParticlePlay"}]}
    dead = {"name": "Dead", "loop": False, "length": 2.5, "curves": [
        rot("Hips", [(0, [0, 0, 0]), (0.6, [-10, 0, 8]), (2.5, [-75, 0, 20])]),
        pos("Hips", [(0, hips_rest), (2.5, [0, 3, -2])]),
        rot("Hips/ArmL", [(0, [0, 0, 0]), (2.5, [-120, 0, 40])]),
        rot("Hips/ArmR", [(0, [0, 0, 0]), (2.5, [-120, 0, -40])]), at_rest]}
    return {
        "parameters": [{"name": "Walk", "type": "bool"}] + [{"name": n, "type": "trigger"} for n in ATTACKS + ["Dead"]],
        "clips": [
            {"name": "Idle", "loop": True, "length": 2, "curves": [
                pos("Hips", [(0, hips_rest), (1, [0, HIPS_Y - 0.3, 0]), (2, hips_rest)]),
                swing("Hips/ArmL", 4, 2, 0, 2), swing("Hips/ArmR", 4, 2, 1, 2), at_rest]},
            {"name": "Walk", "loop": True, "length": walk_len, "curves": [
                swing("Hips/LegL", 25, walk_len, 0), swing("Hips/LegR", 25, walk_len, 1),
                swing("Hips/ArmL", 20, walk_len, 1), swing("Hips/ArmR", 20, walk_len, 0),
                pos("Hips", [(0, hips_rest), (walk_len / 4, [0, HIPS_Y - 0.4, 0]), (walk_len / 2, hips_rest),
                                   (3 * walk_len / 4, [0, HIPS_Y - 0.4, 0]), (walk_len, hips_rest)]), at_rest]},
            swipe, slam, dead,
        ],
        "states": [{"name": n, "clip": n} for n in ("Idle", "Walk", "Swipe", "Slam", "Dead")],
        "transitions": [
            trans("*", "Dead", [cond("Dead")], 0.1),
            trans("Idle", "Walk", [cond("Walk")]),
            trans("Walk", "Idle", [cond("Walk", "ifNot")]),
        ] + [trans(s, a, [cond(a)], 0.1) for s in ("Idle", "Walk") for a in ATTACKS]
          + [trans(a, "Walk", [cond("Walk")], 0.2, exit_time=1.0) for a in ATTACKS]
          + [trans(a, "Idle", [cond("Walk", "ifNot")], 0.2, exit_time=1.0) for a in ATTACKS],
        "defaultState": "Idle",
    }
