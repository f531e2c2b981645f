#!/usr/bin/env bash
# The engine layer must not reach into the game: every quoted include under src/platform names a platform/ header.
src=${1:?source dir}
bad=$(grep -rnE '^\s*#\s*include\s+"' "$src/platform" | grep -vE '#\s*include\s+"platform/' || true)
if [ -n "$bad" ]; then
  echo "platform/ includes headers outside platform/:"
  echo "$bad"
  exit 1
fi
echo "platform/ includes only platform/ headers"
