#!/usr/bin/env bash
# The tree follows the repository's .clang-format: every C++ file under src, tests, bench and tools.
# Prints the files that differ (fix them with clang-format -i) and fails when there is any.
set -euo pipefail
root=${1:?source dir}
cf=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$cf" ]; then
  echo "clang-format is not installed (scripts/setup installs it)"
  exit 1
fi
cd "$root"
mapfile -t files < <(find src tests bench tools -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' \) | sort)
# One run over every file; the diagnostics name the files that differ.
rc=0
out=$("$cf" --dry-run --Werror "${files[@]}" 2>&1) || rc=$?
mapfile -t bad < <(grep -oE '^[^:]+:[0-9]+:[0-9]+: (warning|error)' <<<"$out" | cut -d: -f1 | sort -u || true)
if [ ${#bad[@]} -eq 0 ] && [ $rc -ne 0 ]; then
  echo "clang-format failed:"
  echo "$out" | head -20
  exit 1
fi
if [ ${#bad[@]} -gt 0 ]; then
  echo "${#bad[@]} file(s) differ from .clang-format ($("$cf" --version | head -1)):"
  printf '  %s\n' "${bad[@]}"
  exit 1
fi
echo "${#files[@]} files follow .clang-format"
