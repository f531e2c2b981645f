#!/usr/bin/env python3
"""Writes THIRD_PARTY_NOTICES: every library and asset the game ships with or links, how it reaches the
program, and its licence text as the Debian package it is built against carries it.

Run it when a dependency changes (its version or its licence): python3 tools/third_party_notices.py
"""
import pathlib
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent

# (name, Debian package whose copyright file is quoted, how the program uses it)
COMPILED_IN = "compiled into the program (header-only)"
SHARED = "linked as a shared library, loaded from the system at start"
ENTRIES = [
    ("nlohmann/json", "nlohmann-json3-dev", COMPILED_IN),
    ("CLI11", "libcli11-dev", COMPILED_IN),
    ("GLM", "libglm-dev", COMPILED_IN),
    ("stb (stb_truetype, stb_image, stb_image_write)", "libstb-dev", COMPILED_IN),
    ("SDL 2", "libsdl2-2.0-0", SHARED),
    ("Bullet Physics", "libbullet3.24", SHARED),
    ("OpenAL Soft", "libopenal1", SHARED + " (LGPL: see above)"),
    ("libsndfile", "libsndfile1", SHARED + " (LGPL: see above)"),
    ("SQLite", "libsqlite3-0", SHARED),
    ("curl (libcurl)", "libcurl4", SHARED),
    ("libglvnd (libEGL, libGLESv2)", "libglvnd0", SHARED),
    ("DejaVu fonts", "fonts-dejavu-core", "copied into assets/Fonts/ (DejaVuSans, DejaVuSans-Bold)"),
]
# Licences the copyright files name without quoting them (Debian keeps one copy of each).
COMMON_LICENCES = ["LGPL-2", "LGPL-2.1", "Apache-2.0"]

HEADER = """\
THIRD-PARTY NOTICES FOR COCKPIT RUSH

Cockpit Rush is released under the MIT licence (LICENSE). It ships with, or links to, the software
listed below. Each entry names the version the release was built against, how it reaches the program,
and the licence text as the Debian package of that version carries it (its debian/copyright file,
quoted whole, which also covers the packaging). Licences those files name without quoting them (LGPL,
Apache) follow in full at the end.

Libraries used only by the development tools, tests and benchmarks (GoogleTest, Google Benchmark,
cpp-httplib in the games-API receiver) are not part of an installed game and are not listed.

HOW THE LGPL IS MET

OpenAL Soft (GNU LGPL version 2 or later) and libsndfile (GNU LGPL version 2.1 or later) are the two
libraries under the LGPL. The game meets its terms for a program that uses a library (LGPL 2.1, section 6)
as follows:

- They are linked dynamically, never statically: the program loads libopenal.so.1 and libsndfile.so.1
  at start and calls them only through their public interfaces (al.h, alc.h, alext.h, sndfile.h). No
  part of either is copied into the program, and our sources do not modify them.
- A user may replace either with a modified or newer build of the same interface: install it where the
  dynamic loader finds it, or point LD_LIBRARY_PATH at a folder holding it, and the game uses it with no
  rebuild. On a phone build the two are packaged as separate shared libraries in the package's native
  library folder (lib/arm64-v8a/), where they can be replaced the same way.
- Their licence texts are below. Their complete sources, for the versions named here, are published by
  their authors (https://openal-soft.org, https://libsndfile.github.io/libsndfile/) and by Debian
  (apt-get source openal-soft libsndfile); whoever distributes a build of the game that carries these
  libraries offers their sources with it, for at least three years, at no more than the cost of
  copying.
- The game's own licence (MIT) allows modification of the game and reverse engineering for debugging
  such modifications, as section 6 of the LGPL 2.1 asks.

libsndfile itself loads codec libraries (FLAC, Ogg, Vorbis, Opus, mpg123, LAME) as shared libraries of
the system; the game does not call them and ships none of them.
"""


def version(package):
    out = subprocess.run(["dpkg-query", "-W", "-f=${Version}", package], capture_output=True, text=True)
    if out.returncode != 0:
        sys.exit(f"third_party_notices: the package {package} is not installed (scripts/setup installs it)")
    return out.stdout.strip()


def main():
    parts = [HEADER]
    for name, package, how in ENTRIES:
        copyright = pathlib.Path("/usr/share/doc") / package / "copyright"
        text = copyright.read_text(encoding="utf-8", errors="replace").rstrip()
        rule = "=" * 100
        parts.append(f"{rule}\n{name}\nVersion: {version(package)} (Debian package {package})\n"
                     f"Used: {how}\n{rule}\n\n{text}\n")
    for licence in COMMON_LICENCES:
        text = (pathlib.Path("/usr/share/common-licenses") / licence).read_text(encoding="utf-8").rstrip()
        rule = "=" * 100
        parts.append(f"{rule}\nThe full text of {licence}\n{rule}\n\n{text}\n")
    (ROOT / "THIRD_PARTY_NOTICES").write_text("\n".join(parts), encoding="utf-8")


if __name__ == "__main__":
    main()
