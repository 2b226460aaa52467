#!/usr/bin/env bash
# Builds and runs every test: the normal build, the sanitizer build and a short fuzzing run.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=${JOBS:-$(nproc)}
fuzz_seconds=${FUZZ_SECONDS:-15}

bash scripts/install-deps.sh
echo "== format and boundary checks"
bash scripts/check-format.sh
bash scripts/check-platform-boundary.sh
python3 scripts/check-layers.py
python3 scripts/check-layers.py --self-test

run_ctest() {
  # The desktop tests need a display and a secret service of their own.
  xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- \
    ctest --test-dir "$1" --output-on-failure -j "$jobs" --timeout 300
}

echo "== build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
echo "== tests"
run_ctest build

echo "== sanitizer build"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMV_SANITIZE=ON -DMV_BENCH=OFF \
  -DMV_DESKTOP=OFF >/dev/null
cmake --build build-asan -j "$jobs"
echo "== sanitizer tests"
ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp \
  UBSAN_OPTIONS=print_stacktrace=1 run_ctest build-asan

echo "== fuzz build"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMV_FUZZ=ON \
  -DMV_DESKTOP=OFF >/dev/null
cmake --build build-fuzz -j "$jobs"
echo "== fuzzing, ${fuzz_seconds}s per target"
bash scripts/fuzz.sh build-fuzz "$fuzz_seconds"
echo "all tests passed"
