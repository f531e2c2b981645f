#!/usr/bin/env python3
"""A cheap run of scripts/levels-report (two maps, two seeds): one line a map in the documented form, the
first level won by the human model, and a PNG plot; a seed count below 1 is refused.

  levels_report_test.py ROOT BUILD_DIR"""
import os
import re
import subprocess
import sys
import tempfile
import unittest

ROOT, BUILD = sys.argv.pop(1), sys.argv.pop(1)
SCRIPT = os.path.join(ROOT, "scripts", "levels-report")
LINE = re.compile(r"^(\w+) win (\d\.\d\d) median (\d+\.\ds|-) shortest (\d+\.\ds|-)$")


class LevelsReport(unittest.TestCase):
    def run_report(self, *args):
        env = dict(os.environ, BUILD_DIR=BUILD)
        return subprocess.run(["bash", SCRIPT] + list(args), capture_output=True, text=True, env=env)

    def test_a_line_a_map_and_a_plot(self):
        with tempfile.TemporaryDirectory() as d:
            png = os.path.join(d, "report.png")
            r = self.run_report("2", "--maps", "Map0,Boss0", "--png", png, "--jobs", "2")
            self.assertEqual(r.returncode, 0, r.stderr)
            lines = r.stdout.splitlines()
            self.assertEqual([LINE.match(l).group(1) if LINE.match(l) else l for l in lines], ["Map0", "Boss0"])
            rate, median, shortest = LINE.match(lines[0]).group(2, 3, 4)
            self.assertEqual(rate, "1.00", "the human model wins the first level")
            self.assertGreater(float(median[:-1]), 25, "and it takes a while")
            self.assertLessEqual(float(shortest[:-1]), float(median[:-1]), "the quickest win is the median or less")
            with open(png, "rb") as f:
                head = f.read(8)
            self.assertEqual(head, b"\x89PNG\r\n\x1a\n")
            self.assertGreater(os.path.getsize(png), 10000, "a drawn plot, not an empty image")

    def test_no_seeds_is_refused(self):
        r = self.run_report("0", "--maps", "Map0")
        self.assertEqual(r.returncode, 2)
        self.assertIn("SEEDS", r.stderr)


if __name__ == "__main__":
    unittest.main()
