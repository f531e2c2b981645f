#!/usr/bin/env python3
"""Writes the animator controllers of the mecha, the pilot and the cockpit's moving parts into
assets/Animators/. Clips move primitive parts (child transforms) with a few keys each."""
import os
import sys

import boss
import jsonfmt


def key(t, v):
    return {"time": round(t, 4), "value": v}


def rot(path, keys, loop_keys=True):
    return {"path": path, "property": "rotation", "keys": [key(t, v) for t, v in keys]}


def pos(path, keys):
    return {"path": path, "property": "position", "keys": [key(t, v) for t, v in keys]}


def swing(path, amplitude, length, phase=0.0, axis=0, base=None):
    """A leg or arm swinging back and forth once per `length` seconds."""
    base = base or [0, 0, 0]

    def at(s):
        v = list(base)
        v[axis] += s
        return v

    a = amplitude if phase == 0 else -amplitude
    return rot(path, [(0, at(a)), (length / 2, at(-a)), (length, at(a))])


def trans(frm, to, conds=None, duration=0.15, exit_time=None, self_ok=False):
    t = {"from": frm, "to": to, "duration": duration}
    if conds:
        t["conditions"] = conds
    if exit_time is not None:
        t["exitTime"] = exit_time
    if self_ok:
        t["canTransitionToSelf"] = True
    return t


def cond(p, mode="if"):
    return {"parameter": p, "mode": mode}


def mecha():
    walk_len = 1.0
    legs = lambda amp: [swing("Model/Hips/LegL", amp, walk_len, 0), swing("Model/Hips/LegR", amp, walk_len, 1)]
    bob = pos("Model/Hips", [(0, [0, 4.0, 0]), (0.25, [0, 3.8, 0]), (0.5, [0, 4.0, 0]), (0.75, [0, 3.8, 0]),
                             (1.0, [0, 4.0, 0])])
    # A footfall at each quarter where a foot is lowest: right first, then left.
    steps = [{"time": 0.25, "function": "FootStep"}, {"time": 0.75, "function": "FootStep"}]
    lean = lambda z: rot("Model/Hips", [(0, [0, 0, 0]), (0.3, [0, 0, z]), (1.0, [0, 0, z])])
    return {
        "parameters": [{"name": n, "type": "bool"} for n in ("Walk", "Fly", "R", "L")]
        + [{"name": n, "type": "trigger"} for n in ("Die", "End")],
        "clips": [
            {"name": "Idle", "loop": True, "length": 2,
             "curves": [pos("Model/Hips", [(0, [0, 4.0, 0]), (1, [0, 3.9, 0]), (2, [0, 4.0, 0])])]},
            {"name": "Walk", "loop": True, "length": walk_len, "curves": legs(20) + [bob], "events": steps},
            {"name": "StepR", "loop": True, "length": walk_len, "curves": legs(12) + [lean(-8)], "events": steps},
            {"name": "StepL", "loop": True, "length": walk_len, "curves": legs(12) + [lean(8)], "events": steps},
            {"name": "Fly", "loop": True, "length": 1.5,
             "curves": [rot("Model/Hips/LegL", [(0, [30, 0, 0]), (0.75, [40, 0, 0]), (1.5, [30, 0, 0])]),
                        rot("Model/Hips/LegR", [(0, [30, 0, 0]), (0.75, [40, 0, 0]), (1.5, [30, 0, 0])])]},
            {"name": "Die", "loop": False, "length": 1.2,
             "curves": [rot("Model/Hips", [(0, [0, 0, 0]), (1.2, [70, 0, 12])]),
                        pos("Model/Hips", [(0, [0, 4.0, 0]), (1.2, [0, 1.5, 1.0])])]},
            {"name": "End", "loop": False, "length": 1.0,
             "curves": [rot("Model/Hips/ArmL", [(0, [0, 0, 0]), (1, [0, 0, -150])]),
                        rot("Model/Hips/ArmR", [(0, [0, 0, 0]), (1, [0, 0, 150])])]},
        ],
        "states": [{"name": n, "clip": n} for n in ("Idle", "Walk", "StepR", "StepL", "Fly", "Die", "End")],
        "transitions": [
            trans("*", "Die", [cond("Die")], 0.1),
            trans("*", "End", [cond("End")], 0.2),
            trans("Idle", "Fly", [cond("Fly")]),
            trans("Idle", "Walk", [cond("Walk")]),
            trans("Walk", "Fly", [cond("Fly")]),
            trans("Walk", "StepR", [cond("R")]),
            trans("Walk", "StepL", [cond("L")]),
            trans("Walk", "Idle", [cond("Walk", "ifNot")]),
            trans("StepR", "Fly", [cond("Fly")]),
            trans("StepL", "Fly", [cond("Fly")]),
            trans("StepR", "Walk", [cond("R", "ifNot")]),
            trans("StepL", "Walk", [cond("L", "ifNot")]),
            trans("Fly", "Walk", [cond("Fly", "ifNot"), cond("Walk")]),
            trans("Fly", "Idle", [cond("Fly", "ifNot")]),
        ],
        "defaultState": "Idle",
    }


def pilot():
    run_len = 0.5
    return {
        "parameters": [{"name": n, "type": "bool"} for n in ("Run", "Typing")]
        + [{"name": n, "type": "trigger"} for n in ("Throw", "Stumble", "Fall", "Action", "Waiting")],
        "clips": [
            {"name": "Idle", "loop": True, "length": 2,
             "curves": [rot("Model/Hips/Spine", [(0, [0, 0, 0]), (1, [3, 0, 0]), (2, [0, 0, 0])])]},
            {"name": "Run", "loop": True, "length": run_len,
             "curves": [swing("Model/Hips/LegL", 35, run_len, 0), swing("Model/Hips/LegR", 35, run_len, 1),
                        swing("Model/Hips/Spine/ArmL", 30, run_len, 1), swing("Model/Hips/Spine/ArmR", 30, run_len, 0),
                        rot("Model/Hips/Spine", [(0, [12, 0, 0]), (run_len, [12, 0, 0])])],
             # One step each half cycle.
             "events": [{"time": run_len * 0.25, "function": "FootstepCharacter"},
                        {"time": run_len * 0.75, "function": "FootstepCharacter"}]},
            {"name": "Typing", "loop": True, "length": 0.4,
             "curves": [rot("Model/Hips/Spine/ArmL", [(0, [-60, 0, 0]), (0.2, [-50, 0, 0]), (0.4, [-60, 0, 0])]),
                        rot("Model/Hips/Spine/ArmR", [(0, [-50, 0, 0]), (0.2, [-60, 0, 0]), (0.4, [-50, 0, 0])])]},
            {"name": "Throw", "loop": False, "length": 0.4,
             "curves": [rot("Model/Hips/Spine/ArmR", [(0, [0, 0, 0]), (0.15, [-160, 0, 0]), (0.4, [-40, 0, 0])])]},
            {"name": "Stumble", "loop": False, "length": 0.6,
             "curves": [rot("Model/Hips/Spine", [(0, [0, 0, 0]), (0.2, [35, 0, 0]), (0.6, [0, 0, 0])])]},
            {"name": "Fall", "loop": False, "length": 0.8,
             "curves": [rot("Model/Hips", [(0, [0, 0, 0]), (0.8, [-85, 0, 0])]),
                        pos("Model/Hips", [(0, [0, 0.8, 0]), (0.8, [0, 0.3, 0])])]},
            {"name": "Waiting", "loop": True, "length": 2,
             "curves": [pos("Model/Hips", [(0, [0, 0.55, 0]), (2, [0, 0.55, 0])]),
                        rot("Model/Hips/LegL", [(0, [-80, 0, 0]), (2, [-80, 0, 0])]),
                        rot("Model/Hips/LegR", [(0, [-80, 0, 0]), (2, [-80, 0, 0])])]},
        ],
        "states": [{"name": n, "clip": n} for n in ("Idle", "Run", "Typing", "Throw", "Stumble", "Fall", "Waiting")],
        "transitions": [
            trans("*", "Fall", [cond("Fall")], 0.1),
            trans("*", "Stumble", [cond("Stumble")], 0.05),
            trans("*", "Throw", [cond("Throw")], 0.05),
            trans("*", "Waiting", [cond("Waiting")], 0.2),
            # Back to the walking pilot from anywhere; consumes a pending "Action" in Idle too.
            trans("*", "Idle", [cond("Action")], 0.2, self_ok=True),
            trans("Stumble", "Idle", None, 0.1, exit_time=1),
            trans("Throw", "Idle", None, 0.1, exit_time=1),
            trans("Idle", "Run", [cond("Run")], 0.1),
            trans("Idle", "Typing", [cond("Typing"), cond("Run", "ifNot")], 0.1),
            trans("Run", "Idle", [cond("Run", "ifNot")], 0.1),
            trans("Typing", "Run", [cond("Run")], 0.1),
            trans("Typing", "Idle", [cond("Typing", "ifNot")], 0.1),
        ],
        "defaultState": "Idle",
    }


def two_state(name, off_curves, on_curves, on_loop=False, on_len=0.2):
    """A part with the flag "Action": at rest while it is clear, moving or held while it is set."""
    return {
        "parameters": [{"name": "Action", "type": "bool"}],
        "clips": [{"name": "Off", "loop": True, "length": 1, "curves": off_curves},
                  {"name": "On", "loop": on_loop, "length": on_len, "curves": on_curves}],
        "states": [{"name": "Off", "clip": "Off"}, {"name": "On", "clip": "On"}],
        "transitions": [trans("Off", "On", [cond("Action")], 0.05), trans("On", "Off", [cond("Action", "ifNot")], 0.1)],
        "defaultState": "Off",
    }


def lever():
    return two_state("Lever", [rot("Handle", [(0, [-25, 0, 0]), (1, [-25, 0, 0])])],
                     [rot("Handle", [(0, [-25, 0, 0]), (0.15, [35, 0, 0])])], on_len=0.15)


def button():
    return two_state("Button", [pos("Cap", [(0, [0, 0.25, 0]), (1, [0, 0.25, 0])])],
                     [pos("Cap", [(0, [0, 0.25, 0]), (0.1, [0, 0.08, 0])])], on_len=0.1)


def gun():
    # Four shots a second while the station is on: each recoil of the barrel fires one bullet.
    rest, back = [0, 0, 1.3], [0, 0, 0.9]
    g = two_state("Gun", [pos("Barrel", [(0, rest), (1, rest)])],
                  [pos("Barrel", [(0, rest), (0.05, back), (0.25, rest)])], on_loop=True, on_len=0.25)
    g["clips"][1]["events"] = [{"time": 0.05, "function": "Shoot"}]
    return g


# The drill's reach (prefabs.py), at rest inside the body and out ahead of the cockpit's front, in the
# drill arm's frame (the arm sits on the cockpit's front-left corner, 4.3 above the hips).
DRILL_IN = [2.95, -4.8, -3.65]
DRILL_OUT = [2.95, -4.8, 1.9]


def drill():
    # The bit spins about its own axis (the child of the tipped-over bit) and pushes out a little.
    return two_state("Drill", [rot("Bit/Spin", [(0, [0, 0, 0]), (1, [0, 0, 0])]),
                               pos("Bit", [(0, [0, 0, 0.5]), (1, [0, 0, 0.5])]),
                               pos("DrillReach", [(0, DRILL_IN), (1, DRILL_IN)])],
                     [rot("Bit/Spin", [(0, [0, 0, 0]), (0.1, [0, 120, 0]), (0.2, [0, 240, 0]), (0.3, [0, 360, 0])]),
                      pos("Bit", [(0, [0, 0, 1.3]), (0.3, [0, 0, 1.3])]),
                      pos("DrillReach", [(0, DRILL_OUT), (0.3, DRILL_OUT)])],
                     on_loop=True, on_len=0.3)


def hatch():
    return two_state("Hatch", [rot("Lid", [(0, [0, 0, 0]), (1, [0, 0, 0])])],
                     [rot("Lid", [(0, [0, 0, 0]), (0.25, [-110, 0, 0])])], on_len=0.25)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "assets")
    out = os.path.join(root, "Animators")
    os.makedirs(out, exist_ok=True)
    for name, c in (("Mecha", mecha()), ("Pilot", pilot()), ("Lever", lever()), ("Button", button()),
                    ("Gun", gun()), ("Drill", drill()), ("Hatch", hatch()),
                    ("Boss", boss.controller())):
        jsonfmt.write(os.path.join(out, name + ".json"), c)


if __name__ == "__main__":
    main()
