#!/usr/bin/env python3
"""asset_index.py DIR: writes DIR/assets.index, every file under DIR one path a line (sorted, '/'-separated).

A phone's application package has no folders to list, so the game reads what a packaged asset root holds
from this index. Run it on the folder that will be packaged, after everything is copied in."""
import os
import sys

NAME = "assets.index"


def main():
    if len(sys.argv) != 2 or not os.path.isdir(sys.argv[1]):
        sys.exit("usage: asset_index.py DIR (an existing folder)")
    root = sys.argv[1]
    files = []
    for folder, _, names in os.walk(root):
        for n in names:
            rel = os.path.relpath(os.path.join(folder, n), root).replace(os.sep, "/")
            if rel != NAME:
                files.append(rel)
    with open(os.path.join(root, NAME), "w") as f:
        f.write("".join(p + "\n" for p in sorted(files)))


if __name__ == "__main__":
    main()
