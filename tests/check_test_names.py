#!/usr/bin/env python3
"""Every CTest line fits 120 columns: a test's name is at most 120 - 45 characters, 45 being what CTest
writes around it ("123/999 Test #123: ", four dots, "   Passed  123.45 sec"). Names are read from
`ctest -N` in the build folder given."""
import re
import subprocess
import sys

LIMIT = 120 - 45

out = subprocess.run(["ctest", "-N"], cwd=sys.argv[1], capture_output=True, text=True, check=True).stdout
names = [m.group(1) for m in re.finditer(r"^\s*Test\s+#\d+: (.+)$", out, re.M)]
if not names:
    sys.exit("check_test_names: ctest -N listed no tests")
long = [n for n in names if len(n) > LIMIT]
for n in long:
    print(f"{len(n)} characters (at most {LIMIT}): {n}")
sys.exit(1 if long else 0)
