#!/usr/bin/env bash
# What a small component costs to compile, against a file of four standard headers, with the build's own
# command for it (from compile_commands.json): the CPU time of each (median of RUNS compiles, the two
# interleaved), their ratio, and how many headers each reads. Not a test: a figure to watch (the aim is a
# ratio of at most 2).
#
#   tools/compile_cost.sh [SOURCE]     SOURCE defaults to hazards/item.cpp; BUILD_DIR (default build/), RUNS (5)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
runs=${RUNS:-5}
source=${1:-hazards/item.cpp}
db=$build/compile_commands.json
[ -f "$db" ] || { echo "no $db: configure first (scripts/build)" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
printf '#include <functional>\n#include <memory>\n#include <string>\n#include <vector>\n' >"$tmp/four.cpp"

# The command, its folder and its input for SOURCE, as the build runs it.
python3 - "$db" "$source" >"$tmp/cmd" <<'PY'
import json, shlex, sys
for e in json.load(open(sys.argv[1])):
    if e["file"].endswith("/" + sys.argv[2]):
        args = e.get("arguments") or shlex.split(e["command"])
        out = args.index("-o")
        del args[out:out + 2]
        print(e["directory"])
        print(e["file"])
        print(shlex.join(args))
        break
else:
    sys.exit(f"{sys.argv[2]} is not in {sys.argv[1]}")
PY
dir=$(sed -n 1p "$tmp/cmd")
file=$(sed -n 2p "$tmp/cmd")
cmd=$(sed -n 3p "$tmp/cmd")

# CPU seconds (user + system) of one compile of $1 into nowhere.
cost() {
    local c=${cmd//"$file"/$1}
    local TIMEFORMAT='%U %S'
    { time (cd "$dir" && eval "$c -o /dev/null" 2>/dev/null); } 2>&1 | awk '{printf "%.2f\n", $1 + $2}'
}
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
headers() {
    local c=${cmd//"$file"/$1}
    (cd "$dir" && eval "$c -M -MF /dev/stdout -o /dev/null") | tr ' \\' '\n\n' | grep -cE '\.(h|hpp|inl|tcc)$|/c\+\+/[0-9]+/[a-z_]+$' || true
}
# Interleaved, so that a busy moment of a shared machine weighs on both sides alike.
for _ in $(seq "$runs"); do
    cost "$file" >>"$tmp/a"
    cost "$tmp/four.cpp" >>"$tmp/b"
done
a=$(median <"$tmp/a")
b=$(median <"$tmp/b")
echo "$source: $a s CPU, $(headers "$file") headers"
echo "four standard headers: $b s CPU, $(headers "$tmp/four.cpp") headers"
awk -v a="$a" -v b="$b" 'BEGIN {printf "ratio: %.2f (aim: at most 2)\n", a / b}'
