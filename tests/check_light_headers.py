#!/usr/bin/env python3
"""Components stay cheap to compile: no header of the game or the engine reads the JSON library or an
umbrella header of the engine (but those whose job that is), and neither does hazards/item.cpp (a
component's header and the registration macro). Each is preprocessed with the build's own command for its
folder (compile_commands.json, -M); every heavy header found is named.

    check_light_headers.py BUILD_DIR
"""
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

# The JSON library (the .cpp files that read or write JSON include it) and the engine's umbrella headers.
HEAVY = ("nlohmann/json.hpp", "platform/data/json.h", "platform/core/core.h", "platform/ui/ui.h")
COMPONENT = "hazards/item.cpp"
# Headers whose job is the JSON library or gathering others: the library's doors, the codecs that need it,
# the umbrellas, and the event log that writes JSON lines for the services' .cpp files.
EXEMPT = {"platform/data/json.h", "platform/data/structcodec.h", "platform/render/codecs.h",
          "platform/core/core.h", "platform/ui/ui.h", "platform/services/eventlog.h"}


def header_args(entry, source):
    """The entry's command with `source` in place of its file, writing the headers read to stdout."""
    args = entry.get("arguments") or shlex.split(entry["command"])
    kept, skip = [], False
    for a in args:
        if skip:
            skip = False
        elif a in ("-o", "-MT", "-MF", "-MQ"):
            skip = True
        elif a not in ("-MD", "-MMD", "-c"):
            kept.append(source if a == entry["file"] else a)
    return kept + ["-M", "-MF", "/dev/stdout"]


def heavy_in(entry, source):
    run = subprocess.run(header_args(entry, source), cwd=entry["directory"], capture_output=True, text=True)
    if run.returncode != 0:
        return None, run.stderr
    deps = run.stdout.replace("\\\n", " ").split()
    return sorted(h for h in HEAVY if any(d.endswith("/" + h) for d in deps)), ""


def main():
    build = Path(sys.argv[1])
    src = Path(__file__).resolve().parent.parent / "src"
    entries = json.loads((build / "compile_commands.json").read_text())
    # One command per folder: its include path is the folder's own (build/layer-include/game/<f>/ for a
    # game folder, build/layer-include/<f>/ for an engine folder).
    folders = {}
    component = None
    for e in entries:
        m = re.search(r"layer-include/game/([a-z]+)/\1/", e["file"])
        if m:
            folders.setdefault(m.group(1), e)
        m = re.search(r"layer-include/([a-z]+)/platform/\1/", e["file"])
        if m:
            folders.setdefault("platform/" + m.group(1), e)
        if e["file"].endswith("/" + COMPONENT):
            component = e
    if not folders or component is None:
        sys.exit(f"no game folders or no {COMPONENT} in {build}/compile_commands.json")

    with tempfile.TemporaryDirectory() as tmp:
        jobs = [(COMPONENT, component, component["file"])]
        for folder, entry in sorted(folders.items()):
            for h in sorted((src / folder).glob("*.h")):
                name = f"{folder}/{h.name}"
                if name in EXEMPT:
                    continue
                tu = os.path.join(tmp, name.replace("/", "_") + ".cpp")
                Path(tu).write_text(f'#include "{name}"\n')
                jobs.append((name, entry, tu))
        with ThreadPoolExecutor(max(1, min(8, os.cpu_count() or 1))) as pool:
            results = list(pool.map(lambda j: (j[0], *heavy_in(j[1], j[2])), jobs))

    bad = 0
    for name, heavy, err in results:
        if heavy is None:
            print(f"{name}: could not be preprocessed:\n{err}")
            bad += 1
        for h in heavy or []:
            print(f"{name} reads {h} (add -H to its folder's command to see through which header)")
            bad += 1
    if bad:
        return 1
    print(f"{len(results) - 1} headers and {COMPONENT} read no heavy header")
    return 0


if __name__ == "__main__":
    sys.exit(main())
