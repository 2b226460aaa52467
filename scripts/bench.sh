#!/usr/bin/env bash
# Builds the benchmarks in release mode and runs each one.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DMV_BENCH=ON >/dev/null
cmake --build build-bench -j "${JOBS:-$(nproc)}"
shopt -s nullglob
for b in build-bench/bench/bench_*; do
  echo "== $(basename "$b")"
  "$b" "$@"
done
