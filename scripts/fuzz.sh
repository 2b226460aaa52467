#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a few seconds, several at a time.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-fuzz}
seconds=${2:-15}
shopt -s nullglob
targets=("$build"/fuzz/fuzz_*)
[ ${#targets[@]} -eq 0 ] && { echo "no fuzz targets"; exit 0; }
# Outside libraries' process-long caches (fontconfig behind the fonts) are not leaks of ours.
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp
mkdir -p "$build/fuzz-logs"
pids=()
for t in "${targets[@]}"; do
  name=$(basename "$t")
  corpus="$build/fuzz-corpus/$name"
  mkdir -p "$corpus"
  seeds=()
  [ -d "fuzz/corpus/${name#fuzz_}" ] && seeds=("fuzz/corpus/${name#fuzz_}")
  "$t" -max_total_time="$seconds" -rss_limit_mb=2048 -artifact_prefix="$build/fuzz-logs/$name-" "$corpus" "${seeds[@]}" \
    >"$build/fuzz-logs/$name.log" 2>&1 &
  pids+=("$!:$name")
done
fail=0
for entry in "${pids[@]}"; do
  pid=${entry%%:*}; name=${entry#*:}
  if wait "$pid"; then
    echo "fuzz $name: ok ($(grep -c . "$build/fuzz-logs/$name.log") log lines)"
  else
    echo "fuzz $name: FAILED"; tail -n 40 "$build/fuzz-logs/$name.log"; fail=1
  fi
done
exit $fail
