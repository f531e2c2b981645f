#!/usr/bin/env python3
"""The layer check on fixture trees: a small tree that follows the map, the same tree with one breach
planted at a time, and a copy of the real src/ with the two breaches the check exists for.

  check_layers_test.py ROOT"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
CHECK = os.path.join(ROOT, "tests", "check_layers.py")

# A tree that follows the map: one file per kind of edge the map allows.
CLEAN = {
    "platform/core/object.h": '#pragma once\n#include <memory>\n#include "platform/core/log.h"\n',
    "platform/core/log.h": "#pragma once\n#include <string>\n",
    "platform/data/prefs.cpp": '#include <sqlite3.h>\n\n#include "platform/core/object.h"\n',
    "platform/physics/world_internal.h": "#pragma once\n// Private to platform/physics: Bullet.\n"
    "#include <btBulletDynamicsCommon.h>\n",
    "platform/physics/world.cpp": '#include "platform/physics/world_internal.h"\n',
    "platform/window/window.cpp": '#include <SDL.h>\n\n#include "platform/core/log.h"\n',
    "platform/render/renderer.cpp": '#include <GLES3/gl3.h>\n\n#include "platform/window/window.h"\n'
    '#include "gl_util.h"\n',
    "platform/app/app.cpp": "#include <CLI/CLI.hpp>\n\n#include <platform/render/renderer.h>\n",
    "flow/game.h": '#pragma once\n#include "pilot/mecha.h"\n#include "platform/physics/world.h"\n',
    "pilot/mecha.h": '#pragma once\n#include "core/vhbehaviour.h"\n#include <glm/vec3.hpp>\n',
    "bot/bot.cpp": '#include "platform/app/app.h"\n#include "flow/game.h"\n',
    "main.cpp": '#include "bot/bot.h"\n',
}


def run_check(src):
    r = subprocess.run([sys.executable, CHECK, ROOT, "--src", src], capture_output=True, text=True)
    return r.returncode, r.stdout + r.stderr


class LayerCheck(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="layers-")
        self.src = os.path.join(self.tmp, "src")
        for rel, text in CLEAN.items():
            self.write(rel, text)

    def tearDown(self):
        shutil.rmtree(self.tmp)

    def write(self, rel, text):
        path = os.path.join(self.src, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)

    def test_the_clean_fixture_passes(self):
        code, out = run_check(self.src)
        self.assertEqual(code, 0, out)

    def test_each_planted_breach_fails_naming_its_line(self):
        cases = [
            # (file, planted line, words the report must contain)
            ("platform/core/bad.h", "#include <flow/game.h>", "the engine knows nothing of the game"),
            ("platform/data/bad.cpp", '#include "flow/game.h"', "the engine knows nothing of the game"),
            ("platform/ui/bad.cpp", "#include <GLES3/gl3.h>", "only platform/render may include it"),
            ("core/bad.cpp", "#include <GLES3/gl3.h>", "only platform/render may include it"),
            ("platform/render/bad.cpp", '#include "SDL.h"', "only platform/window may include it"),
            ("platform/audio/bad.cpp", "#include <sqlite3.h>", "only platform/data may include it"),
            ("platform/window/bad.cpp", '#include "platform/render/renderer.h"',
             "platform/window may not include platform/render"),
            ("platform/data/bad.cpp", "#include <platform/services/device.h>",
             "platform/data may not include platform/services"),
            ("platform/render/bad.cpp", '#include "platform/physics/world_internal.h"',
             "is private to platform/physics"),
            ("pilot/bad.cpp", '#include "platform/physics/world_internal.h"', "is private to platform/physics"),
            ("pilot/bad.cpp", '#include "platform/window/window.h"', "pilot may not include platform/window"),
            ("levels/bad.cpp", '#include "platform/app/app.h"', "levels may not include platform/app"),
            ("modules/bad.cpp", '#include "bot/bot.h"', "modules may not include bot/"),
            ("platform/nowhere/bad.cpp", '#include "platform/core/log.h"', "'nowhere' is not in the layer map"),
            ("tools/bad.cpp", '#include "flow/game.h"', "'tools' is not in the layer map"),
        ]
        for rel, line, words in cases:
            with self.subTest(file=rel, line=line):
                self.write(rel, "#include <string>\n" + line + "\n")
                code, out = run_check(self.src)
                os.remove(os.path.join(self.src, rel))
                self.assertEqual(code, 1, out)
                self.assertIn(f"{rel}:", out)
                self.assertIn(words, out)
                self.assertEqual(out.count("\n  "), 1, out)  # that breach alone

    def test_the_real_tree_with_planted_breaches_fails(self):
        tree = os.path.join(self.tmp, "real")
        shutil.copytree(os.path.join(ROOT, "src"), tree)
        code, out = run_check(tree)
        self.assertEqual(code, 0, out)
        with open(os.path.join(tree, "platform", "physics", "layers.cpp"), "a") as f:
            f.write("#include <flow/game.h>\n")
        with open(os.path.join(tree, "menus", "menuhome.cpp"), "a") as f:
            f.write("#include <GLES3/gl3.h>\n")
        code, out = run_check(tree)
        self.assertEqual(code, 1, out)
        self.assertIn("platform/physics/layers.cpp:", out)
        self.assertIn("<flow/game.h> platform/physics includes the game header", out)
        self.assertIn("menus/menuhome.cpp:", out)
        self.assertIn("<GLES3/gl3.h> is a dependency header: only platform/render may include it", out)


if __name__ == "__main__":
    unittest.main(verbosity=1)
