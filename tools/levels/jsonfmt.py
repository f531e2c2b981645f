"""Compact, diff-friendly JSON: objects and long lists one entry a line, short leaves inline."""
import json


def _inline(v):
    return json.dumps(v, separators=(", ", ": "))


def dumps(v, indent=0, width=110):
    pad = "  " * indent
    flat = _inline(v)
    if len(flat) + len(pad) <= width or not isinstance(v, (dict, list)) or not v:
        return flat
    if isinstance(v, dict):
        items = [pad + "  " + json.dumps(k) + ": " + dumps(x, indent + 1, width).lstrip() for k, x in v.items()]
        return "{\n" + ",\n".join(items) + "\n" + pad + "}"
    items = [pad + "  " + dumps(x, indent + 1, width).lstrip() for x in v]
    return "[\n" + ",\n".join(items) + "\n" + pad + "]"


def write(path, v):
    with open(path, "w") as f:
        f.write(dumps(v) + "\n")
