#!/usr/bin/env python3
"""The layer check on fixture trees: a small tree that follows the map, the same tree with one breach
planted at a time, and a copy of the real src/ with each breach planted in turn, which both the check and
the compiler (through the trees the build compiles each folder from) must refuse.

  check_layers_test.py ROOT [CXX]"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
CXX = sys.argv.pop(1) if len(sys.argv) > 1 else "c++"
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
    '#include "gl_util.h"\n#include "../render/mesh.inl"\n',
    "platform/render/gl_util.h": "#pragma once\n// Private to platform/render: GL.\n#include <GLES3/gl3.h>\n",
    "platform/render/mesh.inl": '#include "platform/core/log.h"\n#include <stb_image.h>\n',
    "platform/data/json.h": "#pragma once\n#include <nlohmann/json.hpp>\n#include <unistd.h>\n",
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
            # Resolved before they are judged: from the including file, and through '..' anywhere.
            ("platform/physics/bad.cpp", '#include "../../core/gamelayers.h"',
             "platform/physics includes the game header core/gamelayers.h"),
            ("hazards/bad.cpp", '#include "platform/physics/../../pilot/mecha.h"', "hazards may not include pilot/"),
            ("platform/core/bad.cpp", '#include "../../../tests/x.h"', "climbs out of src/"),
            # Every file kind is read.
            ("platform/physics/bad.inl", '#include "flow/game.h"', "the engine knows nothing of the game"),
            ("pilot/bad.hpp", "#include <GLES3/gl3.h>", "only platform/render may include it"),
            ("pilot/bad.cc", '#include "bot/bot.h"', "pilot may not include bot/"),
            # Dependency headers are an allow-list: other spellings, other files, unknown libraries.
            ("platform/render/bad.cpp", "#include <GL/gl.h>", "another spelling of a dependency header"),
            ("platform/render/bad.cpp", "#include <stb/stb_image.h>", "another spelling of a dependency header"),
            ("platform/physics/bad.cpp", "#include <bullet/btBulletDynamicsCommon.h>", "another spelling"),
            ("platform/data/bad.cpp", "#include <nlohmann/json.hpp>",
             "only platform/data (in json.h, json_fwd.h) may include it"),
            ("platform/core/bad.cpp", "#include <boost/optional.hpp>", "not on this folder's dependency headers"),
            # Public headers show no dependency type, not even in their own folder.
            ("platform/data/bad.h", "struct sqlite3;\nstruct Box {\n    sqlite3* db;\n};",
             "names sqlite3, a type of platform/data's dependency"),
            ("platform/physics/bad.h", "class btRigidBody;", "names btRigidBody"),
            ("render_types.h", "", "'render_types.h' is not in the layer map"),
        ]
        for rel, line, words in cases:
            with self.subTest(file=rel, line=line):
                self.write(rel, "#include <string>\n" + line + "\n")
                code, out = run_check(self.src)
                os.remove(os.path.join(self.src, rel))
                self.assertEqual(code, 1, out)
                self.assertIn(f"{rel}:", out)
                self.assertIn(words, out)
                self.assertLessEqual(out.count("\n  "), 2, out)  # that breach alone (a type: each line)

    def test_a_private_header_may_name_its_dependency_types(self):
        self.write("platform/physics/world_internal.h",
                   "#pragma once\n// Private to platform/physics: Bullet.\n#include <btBulletDynamicsCommon.h>\n"
                   "struct Hold {\n    btRigidBody* body;  // GLuint in a comment, \"SDL_Window\" in a string\n};\n")
        code, out = run_check(self.src)
        self.assertEqual(code, 0, out)



# The breaches planted in a copy of the real tree: (file, its text, words of the check's report, words of the
# compiler's error or None where the compiler cannot see it). A planted header is compiled through a source
# beside it that includes it.
def NOT_FOUND(header):
    """An include the folder's tree does not hold, as gcc and clang each word it."""
    return (f"{header}: No such file", f"'{header}' file not found")


REAL_BREACHES = [
    ("platform/physics/planted.cpp", '#include "../../core/gamelayers.h"\n',
     "platform/physics includes the game header core/gamelayers.h", "../../core/gamelayers.h"),
    ("hazards/planted.cpp", '#include "platform/physics/../../pilot/mecha.h"\n', "hazards may not include pilot/",
     "platform/physics/../../pilot/mecha.h"),
    ("platform/ui/planted.cpp", "#include <GL/gl.h>\n", "another spelling of a dependency header",
     "<GL/gl.h> is another spelling"),
    ("platform/render/planted.cpp", "#include <stb/stb_image.h>\n", "another spelling of a dependency header",
     "<stb/stb_image.h> is another spelling"),
    ("platform/physics/planted.cpp", "#include <bullet/btBulletDynamicsCommon.h>\n",
     "another spelling of a dependency header", "<bullet/btBulletDynamicsCommon.h> is another spelling"),
    ("menus/planted.cpp", "#include <GLES3/gl3.h>\n", "only platform/render may include it",
     "<GLES3/gl3.h> is a dependency header: only platform/render"),
    ("platform/audio/planted.cpp", "#include <sqlite3.h>\n", "only platform/data may include it",
     "<sqlite3.h> is a dependency header: only platform/data"),
    ("platform/physics/planted.inl", '#include "../../pilot/mecha.h"\n',
     "platform/physics includes the game header pilot/mecha.h", "../../pilot/mecha.h"),
    # The framework's libraries in their order: framework, then analytics, then ads.
    ("framework/planted.cpp", '#include "ads/adsmanager.h"\n', "framework may not include ads/",
     NOT_FOUND("ads/adsmanager.h")),
    ("analytics/planted.cpp", '#include "ads/adsmanager.h"\n', "analytics may not include ads/",
     NOT_FOUND("ads/adsmanager.h")),
    # The check's alone: json.h in the same folder must include the library, and a type is no include.
    ("platform/data/planted.cpp", "#include <nlohmann/json.hpp>\n",
     "only platform/data (in json.h, json_fwd.h) may include it", None),
    ("platform/data/planted.h", "#pragma once\nstruct sqlite3;\nstruct Planted {\n    sqlite3* _db;\n};\n",
     "names sqlite3, a type of platform/data's dependency", None),
]


class RealTree(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="layers-real-")
        cls.src = os.path.join(cls.tmp, "src")
        shutil.copytree(os.path.join(ROOT, "src"), cls.src)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp)

    def compile(self, rel):
        """The compiler's verdict on one file of the copy, compiled as the build compiles its folder."""
        build = os.path.join(self.tmp, "build")  # kept: the trees are brought up to date, not made anew
        r = subprocess.run([sys.executable, CHECK, ROOT, "--src", self.src, "--make-include-dirs", build],
                           capture_output=True, text=True, check=True)
        trees = {}
        for line in r.stdout.splitlines():
            layer, folder, tree, poison = line.split(":")
            trees[(layer, folder)] = (tree, poison)
        layer, folder = ("engine", rel.split("/")[1]) if rel.startswith("platform/") else ("game", rel.split("/")[0])
        tree, poison = trees[(layer, folder)]
        r = subprocess.run([CXX, "-std=c++20", "-fsyntax-only", "-I", tree, "-I", poison, os.path.join(tree, rel)],
                           capture_output=True, text=True)
        return r.returncode, r.stderr[:3000]

    def plant(self, rel, text):
        path = os.path.join(self.src, rel)
        with open(path, "w") as f:
            f.write(text)
        self.addCleanup(os.remove, path)
        if rel.endswith((".h", ".inl")):
            source = os.path.splitext(rel)[0] + "_user.cpp"
            with open(os.path.join(self.src, source), "w") as f:
                f.write(f'#include "{os.path.basename(rel)}"\n')
            self.addCleanup(os.remove, os.path.join(self.src, source))
            return source
        return rel

    def test_the_copy_passes_and_its_files_compile_as_planted(self):
        code, out = run_check(self.src)
        self.assertEqual(code, 0, out)
        # The harness compiles a clean file of each kind of folder, so a failure below is the breach's.
        for rel, text in [("platform/physics/planted.cpp", '#include "platform/physics/rigidbody.h"\n'),
                          ("pilot/planted.cpp", '#include "levels/map.h"\n#include "platform/core/log.h"\n')]:
            with self.subTest(file=rel):
                source = self.plant(rel, text)
                code, err = self.compile(source)
                self.assertEqual(code, 0, err)

    def test_each_breach_fails_the_check_and_the_compiler(self):
        for rel, text, words, compiler_words in REAL_BREACHES:
            with self.subTest(file=rel, text=text):
                source = self.plant(rel, text)
                code, out = run_check(self.src)
                self.assertEqual(code, 1, out)
                self.assertIn(f"{rel}:", out)
                self.assertIn(words, out)
                code, err = self.compile(source)
                if compiler_words is None:
                    self.assertEqual(code, 0, err)  # the check's alone, as docs/architecture.md says
                else:
                    self.assertNotEqual(code, 0, err)
                    alternatives = compiler_words if isinstance(compiler_words, tuple) else (compiler_words,)
                    self.assertTrue(any(w in err for w in alternatives), err)
                self.doCleanups()


if __name__ == "__main__":
    unittest.main(verbosity=1)
