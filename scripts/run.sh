#!/usr/bin/env bash
# Builds the client and runs it against the scripted world host on loopback, with every asset
# generated into a scratch start directory. The Connect As dialog comes up first: any login id
# and password are taken (see tests/host/run_world.settings), the opening plays, and the
# character list of the scripted world follows.
#
#   bash scripts/run.sh
#
# MV_BUILD_DIR (default build-run), MV_RUN_DIR (default a new directory under /tmp) and
# MV_HOST_ADDRESS (default 127.0.0.1; the port is always 5000) change where things go. With
# MV_CLIENT_ONLY=1 only a client starts, against the host a run already started: a second player.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${MV_BUILD_DIR:-$root/build-run}
address=${MV_HOST_ADDRESS:-127.0.0.1}

bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j4 --target morvandel morvandel-host genassets

run=${MV_RUN_DIR:-$(mktemp -d /tmp/morvandel-run.XXXXXX)}
mkdir -p "$run"
"$build/tools/genassets" "$run"

# Settings of this run only: no hand-over to the updater, the world host on loopback.
export MORVANDEL_CONFIG_DIR="$run/config"
mkdir -p "$MORVANDEL_CONFIG_DIR"
if [ ! -f "$MORVANDEL_CONFIG_DIR/machine.ini" ]; then
  cat >"$MORVANDEL_CONFIG_DIR/machine.ini" <<INI
[SOFTWARE\\Quorvex]
AutoUpdate=dword:0
SavePwd=dword:0
DefWorld=dword:0
[SOFTWARE\\Quorvex\\Morvandel]
WorldAddress=sz:$address
EnableSound=dword:1
EnableMusic=dword:1
EnableAudio16=dword:1
INI
fi

if [ "${MV_CLIENT_ONLY:-0}" != 1 ]; then
  host_log="$run/host.log"
  "$build/tests/morvandel-host" --settings "$root/tests/host/run_world.settings" "$address" \
    >"$host_log" 2>&1 &
  host_pid=$!
  trap 'kill "$host_pid" 2>/dev/null || true; wait "$host_pid" 2>/dev/null || true' EXIT
  for _ in $(seq 1 100); do
    grep -q "listening" "$host_log" 2>/dev/null && break
    if ! kill -0 "$host_pid" 2>/dev/null; then
      cat "$host_log" >&2
      echo "run.sh: the scripted world host did not start" >&2
      exit 1
    fi
    sleep 0.05
  done
fi

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: no graphical display (DISPLAY is not set); try: xvfb-run -a bash scripts/run.sh" >&2
  exit 1
fi
echo "start directory: $run"
cd "$run"
"$build/src/morvandel"
