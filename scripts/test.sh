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

# The print tests print to a PDF queue of their own: cups-pdf writes into a directory of this
# build, and cupsd (which a fresh machine does not run) is started here.
start_printer() {
  local sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  local out=$root/build/cups-pdf
  mkdir -p "$out"
  chmod 1777 "$out"
  local conf=/etc/cups/cups-pdf.conf
  if grep -q '^Out ' "$conf"; then
    "${sudo_cmd[@]}" sed -i "s|^Out .*|Out $out|" "$conf"
  else
    echo "Out $out" | "${sudo_cmd[@]}" tee -a "$conf" >/dev/null
  fi
  # lpstat answers 0 whether or not the scheduler runs: only its words tell.
  scheduler_up() { lpstat -r 2>/dev/null | grep -qx 'scheduler is running'; }
  if ! scheduler_up; then
    "${sudo_cmd[@]}" cupsd
  fi
  for _ in $(seq 1 100); do
    scheduler_up && break
    sleep 0.1
  done
  "${sudo_cmd[@]}" lpadmin -p MorvandelPDF -E -v cups-pdf:/ \
    -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd -o pdftops-renderer-default=pdftops
  export MV_CUPS_PDF_QUEUE=MorvandelPDF MV_CUPS_PDF_DIR=$out MV_REQUIRE_PRINTER=1
}

run_ctest() {
  # The desktop tests need a display and a secret service of their own.
  xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- \
    ctest --test-dir "$1" --output-on-failure -j "$jobs" --timeout 300
}

echo "== build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
echo "== tests"
start_printer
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
