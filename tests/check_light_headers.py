#!/usr/bin/env python3
"""A small component stays cheap to compile: hazards/item.cpp (a component's header and the registration
macro) reads neither the JSON library nor an umbrella header of the engine. Runs the build's own command
for it (compile_commands.json) with -M and names each such header it finds.

    check_light_headers.py BUILD_DIR [SOURCE]
"""
import json
import shlex
import subprocess
import sys
from pathlib import Path

# The JSON library (codec.cpp and the files that really read JSON include it) and the umbrella headers.
HEAVY = ("nlohmann/json.hpp", "platform/data/json.h", "platform/core/core.h", "platform/ui/ui.h")


def command_for(build: Path, source: str):
    for e in json.loads((build / "compile_commands.json").read_text()):
        if e["file"].endswith("/" + source):
            args = e.get("arguments") or shlex.split(e["command"])
            kept, skip = [], False
            for a in args:
                if skip:
                    skip = False
                elif a in ("-o", "-MT", "-MF", "-MQ"):
                    skip = True
                elif a not in ("-MD", "-MMD", "-c"):
                    kept.append(a)
            return e["directory"], kept
    sys.exit(f"{source} is not in {build}/compile_commands.json")


def main():
    build = Path(sys.argv[1])
    source = sys.argv[2] if len(sys.argv) > 2 else "hazards/item.cpp"
    directory, args = command_for(build, source)
    run = subprocess.run(args + ["-M", "-MF", "/dev/stdout"], cwd=directory, capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit(f"compiling {source} for its headers failed:\n{run.stderr}")
    deps = run.stdout.replace("\\\n", " ").split()
    heavy = sorted({d for d in deps for h in HEAVY if d.endswith("/" + h)})
    for h in heavy:
        print(f"{source} reads {h} (add -H to its command to see through which header)")
    if heavy:
        return 1
    print(f"{source} reads {len(deps) - 2} headers, none of them heavy")
    return 0


if __name__ == "__main__":
    sys.exit(main())
