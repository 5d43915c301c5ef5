#!/usr/bin/env bash
# End-to-end test of the real program: a private X server (Xvfb on a free
# display), a private session bus with the accessibility bus, a scratch
# program folder, and the Python driver that plays the user.
#
#   run_e2e.sh QUORVA_BINARY DATA_FOLDER ARTIFACTS_FOLDER [SCENARIO_SCRIPT]
#
# Everything started here is ended on every way out (trap), by process id.
set -euo pipefail

binary=$(realpath "$1")
data=$(realpath "$2")
artifacts=$3
here=$(cd "$(dirname "$0")" && pwd)
scenario=${4:-$here/e2e_scenario.py}

for tool in Xvfb xdotool import sqlcipher dbus-daemon /usr/bin/python3; do
  if ! command -v "$tool" >/dev/null; then
    echo "missing $tool: run scripts/setup.sh" >&2
    exit 1
  fi
done

rm -rf "$artifacts"
mkdir -p "$artifacts"
artifacts=$(realpath "$artifacts")
run=$(mktemp -d /tmp/quorva-e2e.XXXXXX)
chmod 700 "$run"

xvfb_pid=""
dbus_pid=""
driver_pid=""
cleanup() {
  local status=$?
  trap - EXIT INT TERM HUP
  # The driver and the program first (the driver may have been stopped half
  # way), then the bus, then the X server.
  if [ -n "$driver_pid" ] && kill -0 "$driver_pid" 2>/dev/null; then
    kill -TERM "$driver_pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$driver_pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$driver_pid" 2>/dev/null || true
  fi
  if [ -s "$run/quorva.pid" ]; then
    kill -TERM "$(cat "$run/quorva.pid")" 2>/dev/null || true
    sleep 0.5
    kill -KILL "$(cat "$run/quorva.pid")" 2>/dev/null || true
  fi
  [ -n "$dbus_pid" ] && kill -TERM "$dbus_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill -TERM "$xvfb_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && wait "$xvfb_pid" 2>/dev/null || true
  rm -rf "$run"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# X server on the first free display: Xvfb picks it and writes its number.
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp -noreset 3>"$run/display" \
  >"$artifacts/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$run/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { echo "Xvfb did not start" >&2; cat "$artifacts/xvfb.log" >&2; exit 1; }
  sleep 0.1
done
[ -s "$run/display" ] || { echo "Xvfb gave no display number" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$run/display")"

# A session bus of our own; the accessibility bus is started on it on demand.
export XDG_RUNTIME_DIR="$run"
export DBUS_SESSION_BUS_ADDRESS="unix:path=$run/bus"
dbus-daemon --session --nofork --address="$DBUS_SESSION_BUS_ADDRESS" \
  >"$artifacts/dbus.log" 2>&1 &
dbus_pid=$!
for _ in $(seq 100); do
  [ -S "$run/bus" ] && break
  sleep 0.05
done
[ -S "$run/bus" ] || { echo "the session bus did not start" >&2; exit 1; }

export QUORVA_E2E_PID_FILE="$run/quorva.pid"
export NO_AT_BRIDGE=0
echo "display $DISPLAY, artefacts in $artifacts"
# In the background so that a signal reaches the trap at once (bash runs traps
# only between commands, and `wait` is one).
/usr/bin/python3 -B -u "$scenario" --binary "$binary" --data "$data" \
  --artifacts "$artifacts" --program-dir "$run/program" &
driver_pid=$!
wait "$driver_pid"
