#!/usr/bin/env bash
# Fails when a source file differs from what clang-format makes of it, or a file keeps conflict markers.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files -co --exclude-standard -- '*.cpp' '*.h' | grep -v '^build')
[ ${#files[@]} -eq 0 ] && exit 0
clang-format-14 --dry-run --Werror "${files[@]}"

# A merge's conflict markers left in any tracked text file.
if git grep -n -E '^(<<<<<<<|>>>>>>>) ' -- . ':!*.pcx' ':!*.bmp'; then
  echo "conflict markers left in the files above" >&2
  exit 1
fi
