"""The content's constants, read from their one source, src/core/gamelayers.h (which the C++ code
compiles): LAYERS maps a layer's name to its number, TAGS lists the tags, STATION_KINDS the station kinds."""
import os
import re

_HEADER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "src", "core", "gamelayers.h")


def _read():
    with open(_HEADER, encoding="utf-8") as f:
        text = f.read()
    layers = {m.group(1): int(m.group(2)) for m in re.finditer(r"static constexpr int k(\w+) = (\d+);", text)}
    tags = re.findall(r'static constexpr const char\* k\w+ = "([^"]+)";', text)
    kinds = re.search(r"kKinds\[\] = \{([^}]*)\}", text)
    if not layers or not tags or not kinds:
        raise SystemExit(f"{_HEADER}: the layers, tags or station kinds cannot be read")
    return layers, tags, re.findall(r'"([^"]+)"', kinds.group(1))


LAYERS, TAGS, STATION_KINDS = _read()
