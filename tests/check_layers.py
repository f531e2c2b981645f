#!/usr/bin/env python3
"""The layer check: every #include under src/ must follow the layer map in docs/architecture.md.

  check_layers.py ROOT                 checks ROOT/src against ROOT/docs/architecture.md
  check_layers.py ROOT --src DIR       checks another tree (the fixture tests) against ROOT's map
  check_layers.py ROOT --include-dirs  prints, for CMake, each engine folder and the folders it may include
  check_layers.py ROOT --game-include-dirs  the same for each game folder: FOLDER:GAME,...:ENGINE,...

Quoted and angle-bracket includes are read alike. A violation is printed as FILE:LINE: why, and the exit
code is 1 when there is any."""
import fnmatch
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
TICKED = re.compile(r"`([^`]+)`")


def read_blocks(doc_path):
    """The rows of each `layer-map` block: {name: [[cell, ...], ...]}."""
    blocks, name, rows = {}, None, []
    with open(doc_path, encoding="utf-8") as f:
        for line in f:
            m = re.match(r"\s*<!--\s*layer-map:\s*(\w+)\s*-->", line)
            if m:
                name, rows = m.group(1), []
                continue
            if name and re.match(r"\s*<!--\s*/layer-map\s*-->", line):
                blocks[name] = rows
                name = None
                continue
            if name and line.strip().startswith("|"):
                cells = [c.strip() for c in line.strip().strip("|").split("|")]
                if cells and not set(cells[0]) <= set("-: ") and not cells[0].startswith("Folder"):
                    rows.append(cells)
    return blocks


def names(cell):
    return TICKED.findall(cell)


def closure(folder, tier, also):
    """The folders `folder` may include: those of lower tiers, its "also" folders, itself, and in turn what
    each of those may include."""
    seen, todo = set(), [folder]
    while todo:
        f = todo.pop()
        if f in seen:
            continue
        seen.add(f)
        todo.extend(({g for g in tier if tier[g] < tier[f]} | also[f]) - seen)
    return seen


class LayerMap:
    def __init__(self, doc_path):
        blocks = read_blocks(doc_path)
        if "engine" not in blocks or "game" not in blocks:
            raise SystemExit(f"{doc_path}: the engine and game layer-map blocks are missing")
        self.tier, self.also, self.deps = {}, {}, {}
        for cells in blocks["engine"]:
            folder = names(cells[0])[0]
            self.tier[folder] = int(cells[1])
            self.also[folder] = set(names(cells[2]))
            self.deps[folder] = names(cells[3])
        self.engine_allowed = {f: closure(f, self.tier, self.also) for f in self.tier}
        all_engine = set(self.tier)
        rows = blocks["game"]
        self.game_folders = [names(cells[0])[0] for cells in rows]
        self.game_tier = {names(c[0])[0]: int(c[1]) for c in rows}
        game_also = {names(c[0])[0]: set(names(c[2])) for c in rows}
        self.game_engine = {names(c[0])[0]: self._set_from(c[3], all_engine) for c in rows}
        self.game_allowed = {f: closure(f, self.game_tier, game_also) for f in self.game_folders}

    @staticmethod
    def _set_from(cell, everything):
        if cell.strip().startswith("all"):
            return everything - set(names(cell))
        return set(names(cell))

    def dependency_owner(self, header):
        """The engine folder whose dependency this header is, or None for our own and system headers."""
        for folder, patterns in self.deps.items():
            for p in patterns:
                if fnmatch.fnmatchcase(header, p):
                    return folder
        return None


def is_private(path):
    """True when a header declares itself private to its folder ("// Private to ..." in its opening comment)."""
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            head = [next(f, "") for _ in range(3)]
    except OSError:
        return None
    return any(line.startswith("// Private to") for line in head)


def owner_of(rel):
    """(layer, folder) of a path under src/: ("engine", "physics"), ("game", "pilot") or ("game", "main.cpp")."""
    parts = rel.split("/")
    if parts[0] == "platform" and len(parts) > 2:
        return "engine", parts[1]
    return "game", parts[0]


def check(src, layer_map):
    problems = []
    game = set(layer_map.game_folders)
    for dirpath, dirnames, filenames in os.walk(src):
        dirnames.sort()
        for name in sorted(filenames):
            if not name.endswith((".h", ".hpp", ".cpp", ".cc", ".c")):
                continue
            path = os.path.join(dirpath, name)
            rel = os.path.relpath(path, src).replace(os.sep, "/")
            layer, folder = owner_of(rel)
            if layer == "engine" and folder not in layer_map.tier:
                problems.append(f"{rel}:1: engine folder '{folder}' is not in the layer map")
                continue
            if layer == "game" and folder not in game:
                problems.append(f"{rel}:1: game folder '{folder}' is not in the layer map")
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                lines = f.readlines()
            for n, line in enumerate(lines, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                why = judge(m.group(2), layer, folder, src, layer_map)
                if why:
                    close = ">" if m.group(1) == "<" else '"'
                    problems.append(f"{rel}:{n}: {m.group(1)}{m.group(2)}{close} {why}")
    return problems


def judge(header, layer, folder, src, lm):
    """Why this include breaks the map, or None."""
    owner = lm.dependency_owner(header)
    if owner is not None:
        if layer == "engine" and folder == owner:
            return None
        return f"is a dependency header: only platform/{owner} may include it"
    parts = header.split("/")
    if len(parts) == 1:
        return None  # a system header, or a file next to this one
    if parts[0] == "platform" and len(parts) > 2:
        target = parts[1]
        if target not in lm.tier:
            return f"names platform/{target}, which is not in the layer map"
        if layer == "engine":
            if target not in lm.engine_allowed[folder]:
                return f"platform/{folder} may not include platform/{target}"
        elif target not in lm.game_engine[folder]:
            return f"{folder} may not include platform/{target}"
        if target != folder or layer != "engine":
            if is_private(os.path.join(src, header)):
                return f"is private to platform/{target}"
        return None
    if parts[0] in lm.game_allowed:
        if layer == "engine":
            return f"platform/{folder} includes the game header {header}: the engine knows nothing of the game"
        if parts[0] not in lm.game_allowed[folder]:
            return f"{folder} may not include {parts[0]}/"
        return None
    return None  # a library's header (glm/, nlohmann/, gtest/ ...)


def main(argv):
    if len(argv) < 2:
        print(__doc__)
        return 2
    root = argv[1]
    layer_map = LayerMap(os.path.join(root, "docs", "architecture.md"))
    if "--include-dirs" in argv:
        for f in sorted(layer_map.tier, key=lambda f: (layer_map.tier[f], f)):
            print(f + ":" + ",".join(sorted(layer_map.engine_allowed[f])))
        return 0
    if "--game-include-dirs" in argv:
        lm = layer_map
        for f in sorted(lm.game_folders, key=lambda f: (lm.game_tier[f], f)):
            game = sorted(g for g in lm.game_allowed[f] if g != "main.cpp")
            print(f + ":" + ",".join(game) + ":" + ",".join(sorted(lm.game_engine[f])))
        return 0
    src = argv[argv.index("--src") + 1] if "--src" in argv else os.path.join(root, "src")
    problems = check(src, layer_map)
    if problems:
        print(f"{len(problems)} include(s) break the layer map (docs/architecture.md):")
        for p in problems:
            print("  " + p)
        return 1
    print("every include follows the layer map")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
