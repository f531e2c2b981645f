#!/usr/bin/env python3
"""The layer check: every #include under src/ must follow the layer map in docs/architecture.md.

  check_layers.py ROOT                 checks ROOT/src against ROOT/docs/architecture.md
  check_layers.py ROOT --src DIR       checks another tree (the fixture tests) against ROOT's map
  check_layers.py ROOT --make-include-dirs BUILD [--src DIR]
                                       makes, for the compiler, each folder's tree under BUILD/layer-include
                                       and prints one line per folder: LAYER:FOLDER:TREE:POISON

Every C and C++ file kind is read. An include, quoted or angle-bracket, is resolved as the compiler does (a
quoted one first beside the including file, then from src/) and the file it resolves to is judged; one that
is not ours must be on the including folder's dependency headers or on the shared list. Public headers are
scanned for dependency type names. A violation is printed as FILE:LINE: why, and the exit code is 1 when
there is any."""
import fnmatch
import glob
import os
import posixpath
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
TICKED = re.compile(r"`([^`]+)`")
# A ticked pattern, optionally followed by the files it is restricted to: `nlohmann/*` (in `json.h`).
RESTRICTED = re.compile(r"`([^`]+)`(\s*\(in ([^)]*)\))?")
HEADER_KINDS = (".h", ".hh", ".hpp", ".hxx", ".h++", ".inl", ".ipp", ".tpp", ".tcc")
SOURCE_KINDS = (".c", ".cc", ".cpp", ".cxx", ".c++")
# Comments and string or character literals, which a type scan must not read.
NOT_CODE = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)
IDENTIFIER = re.compile(r"\b[A-Za-z_]\w*\b")
# Where a dependency header lives when it needs no include flag (the poison trees shadow these).
SYSTEM_ROOTS = ["/usr/include"] + sorted(glob.glob("/usr/include/*-linux-gnu*"))
# The JSON library comes in through data's own headers, which every folder includes: it cannot be shadowed.
UNSHADOWED = ("nlohmann/*",)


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
                if cells and not set(cells[0]) <= set("-: ") and cells[0] not in ("Folder", "Headers"):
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
        for block in ("engine", "game", "headers"):
            if block not in blocks:
                raise SystemExit(f"{doc_path}: the {block} layer-map block is missing")
        self.tier, self.also, self.deps, self.types = {}, {}, {}, {}
        for cells in blocks["engine"]:
            folder = names(cells[0])[0]
            self.tier[folder] = int(cells[1])
            self.also[folder] = set(names(cells[2]))
            # pattern -> the files of the folder it is restricted to (empty: every file)
            self.deps[folder] = {m[0]: set(names(m[2])) for m in RESTRICTED.findall(cells[3])}
            self.types[folder] = names(cells[4])
        self.engine_allowed = {f: closure(f, self.tier, self.also) for f in self.tier}
        all_engine = set(self.tier)
        rows = blocks["game"]
        self.game_folders = [names(cells[0])[0] for cells in rows]
        self.game_tier = {names(c[0])[0]: int(c[1]) for c in rows}
        game_also = {names(c[0])[0]: set(names(c[2])) for c in rows}
        self.game_engine = {names(c[0])[0]: self._set_from(c[3], all_engine) for c in rows}
        self.game_allowed = {f: closure(f, self.game_tier, game_also) for f in self.game_folders}
        self.shared, self.nobody = [], []
        for cells in blocks["headers"]:
            (self.nobody if cells[1].startswith("no folder") else self.shared).extend(names(cells[0]))

    @staticmethod
    def _set_from(cell, everything):
        if cell.strip().startswith("all"):
            return everything - set(names(cell))
        return set(names(cell))

    def owners(self, header):
        """{engine folder: files it is restricted to} for the dependencies this header belongs to."""
        found = {}
        for folder, patterns in self.deps.items():
            for p, files in patterns.items():
                if fnmatch.fnmatchcase(header, p):
                    found[folder] = files
        return found

    def type_owner(self, identifier):
        for folder, patterns in self.types.items():
            if any(fnmatch.fnmatchcase(identifier, p) for p in patterns):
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


def is_cxx(name):
    return name.endswith(HEADER_KINDS + SOURCE_KINDS)


def resolve(spelled, quoted, rel, src):
    """(path under src/, whether that file exists) of an include, as the compiler finds it: a quoted one first
    beside the including file, then from src/. A path that climbs out of src/ starts with '../'."""
    beside = posixpath.normpath(posixpath.join(posixpath.dirname(rel), spelled))
    from_root = posixpath.normpath(spelled)
    candidates = ([beside] if quoted else []) + [from_root]
    for c in candidates:
        if not c.startswith("../") and os.path.isfile(os.path.join(src, c)):
            return c, True
    # Not in the tree (a fixture's missing file, or a library's header): judged as spelled, a relative
    # spelling from the including file.
    if quoted and spelled.startswith("."):
        return beside, False
    return from_root, False


def check(src, layer_map):
    problems = []
    game = set(layer_map.game_folders)
    for dirpath, dirnames, filenames in os.walk(src):
        dirnames.sort()
        for name in sorted(filenames):
            if not is_cxx(name):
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
                text = f.read()
            for n, line in enumerate(text.splitlines(), 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                why = judge(m.group(2), m.group(1) == '"', rel, layer, folder, src, layer_map)
                if why:
                    close = ">" if m.group(1) == "<" else '"'
                    problems.append(f"{rel}:{n}: {m.group(1)}{m.group(2)}{close} {why}")
            if name.endswith(HEADER_KINDS) and not is_private(path):
                problems.extend(scan_types(rel, text, layer_map))
    return problems


def scan_types(rel, text, lm):
    """A public header that names a dependency's type shows it to every folder that includes it."""
    found = []
    code = NOT_CODE.sub(lambda m: "\n" * m.group(0).count("\n"), text)
    for n, line in enumerate(code.splitlines(), 1):
        for ident in sorted(set(IDENTIFIER.findall(line))):
            owner = lm.type_owner(ident)
            if owner:
                found.append(f"{rel}:{n}: names {ident}, a type of platform/{owner}'s dependency: a public "
                             "header shows our types only")
    return found


def judge(spelled, quoted, rel, layer, folder, src, lm):
    """Why this include breaks the map, or None."""
    target, exists = resolve(spelled, quoted, rel, src)
    if target.startswith("../") or target == "..":
        return "climbs out of src/"
    parts = target.split("/")
    if parts[0] == "platform" and len(parts) > 2:
        return judge_engine_target(target, parts[1], layer, folder, src, lm)
    if len(parts) > 1 and parts[0] in lm.game_allowed:
        if layer == "engine":
            return f"platform/{folder} includes the game header {target}: the engine knows nothing of the game"
        if parts[0] not in lm.game_allowed[folder]:
            return f"{folder} may not include {parts[0]}/"
        return None
    if exists:
        return None  # a file of ours beside this one
    return judge_library(spelled if not quoted or not spelled.startswith(".") else target, rel, layer, folder, lm)


def judge_engine_target(target, target_folder, layer, folder, src, lm):
    if target_folder not in lm.tier:
        return f"names platform/{target_folder}, which is not in the layer map"
    if layer == "engine":
        if target_folder not in lm.engine_allowed[folder]:
            return f"platform/{folder} may not include platform/{target_folder}"
    elif target_folder not in lm.game_engine[folder]:
        return f"{folder} may not include platform/{target_folder}"
    if target_folder != folder or layer != "engine":
        if is_private(os.path.join(src, target)):
            return f"is private to platform/{target_folder}"
    return None


def judge_library(header, rel, layer, folder, lm):
    header = posixpath.normpath(header)
    owners = lm.owners(header)
    if owners:
        files = owners.get(folder) if layer == "engine" else None
        if files is not None and (not files or posixpath.basename(rel) in files):
            return None
        where = " or ".join(f"platform/{o}" + (" (in " + ", ".join(sorted(fs)) + ")" if fs else "")
                            for o, fs in sorted(owners.items()))
        return f"is a dependency header: only {where} may include it"
    if any(fnmatch.fnmatchcase(header, p) for p in lm.nobody):
        return "is another spelling of a dependency header: no folder includes it so"
    if "/" not in header and "." not in header:
        return None  # the standard library
    if any(fnmatch.fnmatchcase(header, p) for p in lm.shared):
        return None
    return "is not ours, and not on this folder's dependency headers or the shared list (docs/architecture.md)"


# ---- The compiler's half: a tree of its own for every folder -------------------------------------------


def mirror(src_dir, dest, want):
    """Real folders with a link to every file of src_dir: a '..' from inside climbs only within the tree."""
    for dirpath, _, filenames in os.walk(src_dir):
        out = os.path.join(dest, os.path.relpath(dirpath, src_dir))
        for name in filenames:
            want[os.path.normpath(os.path.join(out, name))] = ("link", os.path.abspath(os.path.join(dirpath, name)))


def system_headers(patterns):
    """{spelling: file} of the system headers (found without include flags) that match any of the patterns."""
    found = {}
    for root in SYSTEM_ROOTS:
        entries = sorted(os.listdir(root)) if os.path.isdir(root) else []
        for p in patterns:
            first = p.split("/")[0]
            for entry in entries:
                if not fnmatch.fnmatchcase(entry, first):
                    continue
                full = os.path.join(root, entry)
                if "/" not in p:
                    if os.path.isfile(full):
                        found[entry] = full
                    continue
                for dirpath, _, filenames in os.walk(full):
                    for name in filenames:
                        spelled = os.path.relpath(os.path.join(dirpath, name), root).replace(os.sep, "/")
                        if fnmatch.fnmatchcase(spelled, p):
                            found[spelled] = os.path.join(dirpath, name)
    return found


def sync(base, want):
    """Makes the folder `base` hold exactly `want` ({path: ("link", target) | ("dirlink", target) |
    ("file", text)}), touching only what differs, so an unchanged configure costs a walk."""
    for dirpath, dirnames, filenames in os.walk(base, topdown=False):
        for name in filenames + dirnames:
            path = os.path.join(dirpath, name)
            kind = want.get(path)
            if os.path.islink(path):
                if kind and kind[0] in ("link", "dirlink") and os.readlink(path) == kind[1]:
                    continue
                os.remove(path)
            elif os.path.isdir(path):
                if not os.listdir(path) and path not in want:
                    os.rmdir(path)
            elif not kind or kind[0] != "file" or open(path).read() != kind[1]:
                os.remove(path)
    for path, (kind, value) in sorted(want.items()):
        if os.path.lexists(path):
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if kind == "file":
            with open(path, "w") as f:
                f.write(value)
        else:
            os.symlink(value, path)


def make_include_dirs(lm, src, build):
    base = os.path.normpath(os.path.join(build, "layer-include"))
    want = {}
    # Every dependency header found without flags, each shadowed once in a store; a folder's poison tree
    # links the store's families (a folder or a file at the top) that are not its own.
    owner_of_spelling = {}
    for folder, pats in lm.deps.items():
        for p in pats:
            if p not in UNSHADOWED:
                for spelled in system_headers([p]):
                    owner_of_spelling[spelled] = folder
    for spelled in system_headers(lm.nobody):
        owner_of_spelling[spelled] = ""  # no folder's
    store = os.path.join(base, "poison", "store")
    families = {}
    for spelled, owner in owner_of_spelling.items():
        why = (f"is a dependency header: only platform/{owner} may include it" if owner else
               "is another spelling of a dependency header: no folder includes it so")
        want[os.path.join(store, spelled)] = ("file", f'#error "<{spelled}> {why} (docs/architecture.md)"\n')
        families.setdefault(spelled.split("/")[0], set()).add(owner)

    def poison_for(owner):
        tree = os.path.join(base, "poison", owner or "none")
        for family, owners in families.items():
            if owner and owner in owners:
                continue  # its own (a family is one dependency's, or no folder's)
            kind = "dirlink" if os.path.isdir(os.path.join(store, family)) or family not in owner_of_spelling else "link"
            want[os.path.join(tree, family)] = (kind, os.path.join(store, family))
        return tree

    lines = []
    for folder in sorted(lm.tier, key=lambda f: (lm.tier[f], f)):
        if not os.path.isdir(os.path.join(src, "platform", folder)):
            continue
        tree = os.path.join(base, folder)
        for allowed in lm.engine_allowed[folder]:
            if os.path.isdir(os.path.join(src, "platform", allowed)):
                mirror(os.path.join(src, "platform", allowed), os.path.join(tree, "platform", allowed), want)
        lines.append(f"engine:{folder}:{tree}:{poison_for(folder if lm.deps[folder] else None)}")
    for folder in sorted(lm.game_folders, key=lambda f: (lm.game_tier[f], f)):
        tree = os.path.join(base, "game", folder)
        for allowed in lm.game_allowed[folder] - {"main.cpp"}:
            if os.path.isdir(os.path.join(src, allowed)):
                mirror(os.path.join(src, allowed), os.path.join(tree, allowed), want)
        for allowed in lm.game_engine[folder]:
            if os.path.isdir(os.path.join(src, "platform", allowed)):
                mirror(os.path.join(src, "platform", allowed), os.path.join(tree, "platform", allowed), want)
        if folder == "main.cpp" and os.path.isfile(os.path.join(src, "main.cpp")):
            want[os.path.join(tree, "main.cpp")] = ("link", os.path.abspath(os.path.join(src, "main.cpp")))
        lines.append(f"game:{folder}:{tree}:{poison_for(None)}")
    os.makedirs(base, exist_ok=True)
    sync(base, want)
    return lines


def main(argv):
    if len(argv) < 2:
        print(__doc__)
        return 2
    root = argv[1]
    layer_map = LayerMap(os.path.join(root, "docs", "architecture.md"))
    src = argv[argv.index("--src") + 1] if "--src" in argv else os.path.join(root, "src")
    if "--make-include-dirs" in argv:
        for line in make_include_dirs(layer_map, src, argv[argv.index("--make-include-dirs") + 1]):
            print(line)
        return 0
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
