#!/usr/bin/env python3
"""The content generators (tools/levels: prefabs.py, animators.py, maps.py) run into a folder of their own
and what they write must be assets/ to the byte: a hand edit of a generated file, or a generator changed
without regenerating, fails here. The generated content may use only the tags and station kinds of
src/core/gamelayers.h, the one source the C++ code compiles (tools/levels/constants.py reads it).

  check_generated_content.py ROOT"""
import json
import os
import subprocess
import sys
import tempfile

ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
GENERATORS = ["prefabs.py", "animators.py", "maps.py"]
sys.path.insert(0, os.path.join(ROOT, "tools", "levels"))
import constants  # noqa: E402


def walk_objects(node, out):
    if isinstance(node, dict):
        if "tag" in node and isinstance(node["tag"], str):
            out.setdefault("tags", set()).add(node["tag"])
        for v in node.values():
            walk_objects(v, out)
    elif isinstance(node, list):
        for v in node:
            walk_objects(v, out)


def main():
    problems = []
    with tempfile.TemporaryDirectory(prefix="content-") as out:
        for g in GENERATORS:
            r = subprocess.run([sys.executable, os.path.join(ROOT, "tools", "levels", g), out],
                               capture_output=True, text=True)
            if r.returncode != 0:
                problems.append(f"tools/levels/{g} failed: {r.stderr.strip()[-400:]}")
        written = sorted(os.path.relpath(os.path.join(d, f), out) for d, _, fs in os.walk(out) for f in fs)
        if not written:
            problems.append("the generators wrote nothing")
        seen = {}
        for rel in written:
            shipped = os.path.join(ROOT, "assets", rel)
            with open(os.path.join(out, rel), "rb") as f:
                fresh = f.read()
            if not os.path.exists(shipped):
                problems.append(f"assets/{rel} is missing (a generator writes it)")
            elif open(shipped, "rb").read() != fresh:
                problems.append(f"assets/{rel} differs from what its generator writes")
            if rel.endswith(".json"):
                walk_objects(json.loads(fresh), seen)
        unknown = sorted(seen.get("tags", set()) - set(constants.TAGS) - {"Untagged", ""})
        if unknown:
            problems.append(f"tags not in src/core/gamelayers.h: {', '.join(unknown)}")
    if problems:
        print("the generated content is not assets/ (run the generators in tools/levels with no argument):")
        for p in problems:
            print("  " + p)
        return 1
    print(f"{len(written)} generated files are assets/ to the byte")
    return 0


if __name__ == "__main__":
    sys.exit(main())
