#!/usr/bin/env bash
# End-to-end test of the real program: a private X server (Xvfb on a free
# display), a private session bus with the accessibility bus, a scratch
# program folder, and the Python driver that plays the user.
#
#   run_e2e.sh QUORVA_BINARY DATA_FOLDER ARTIFACTS_FOLDER [SCENARIO_SCRIPT]
#
# Everything started here is ended by its process id on every way out: the
# EXIT trap, and a watchdog for the case where this script itself is killed.
set -euo pipefail

binary=$(realpath "$1")
data=$(realpath "$2")
artifacts=$3
here=$(cd "$(dirname "$0")" && pwd)
scenario=${4:-$here/e2e_scenario.py}

for tool in Xvfb xdotool xclip import sqlcipher dbus-daemon /usr/bin/python3; do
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

# Ends what was started, by the ids kept in $1: the driver, the program, the
# bus, the X server, in this order; then removes the folder.
stop_started() {
  local dir=$1 name pid
  for name in driver quorva dbus xvfb; do
    [ -s "$dir/$name.pid" ] || continue
    pid=$(cat "$dir/$name.pid")
    kill -TERM "$pid" 2>/dev/null || continue
    for _ in $(seq 50); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
  done
  rm -rf "$dir"
}

watchdog_pid=""
cleanup() {
  local status=$?
  trap - EXIT INT TERM HUP
  [ -n "$watchdog_pid" ] && kill -TERM "$watchdog_pid" 2>/dev/null
  stop_started "$run"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

wrapper=$$
(
  while kill -0 "$wrapper" 2>/dev/null; do sleep 1; done
  stop_started "$run"
) &
watchdog_pid=$!

# X server on the first free display: Xvfb picks it and writes its number.
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp -noreset 3>"$run/display" \
  >"$artifacts/xvfb.log" 2>&1 &
echo $! >"$run/xvfb.pid"
for _ in $(seq 100); do
  [ -s "$run/display" ] && break
  kill -0 "$(cat "$run/xvfb.pid")" 2>/dev/null || {
    echo "Xvfb did not start" >&2
    cat "$artifacts/xvfb.log" >&2
    exit 1
  }
  sleep 0.1
done
[ -s "$run/display" ] || { echo "Xvfb gave no display number" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$run/display")"

# A session bus of our own; the accessibility bus is started on it on demand
# and ends with it.
export XDG_RUNTIME_DIR="$run"
export DBUS_SESSION_BUS_ADDRESS="unix:path=$run/bus"
dbus-daemon --session --nofork --address="$DBUS_SESSION_BUS_ADDRESS" \
  >"$artifacts/dbus.log" 2>&1 &
echo $! >"$run/dbus.pid"
for _ in $(seq 100); do
  [ -S "$run/bus" ] && break
  sleep 0.05
done
[ -S "$run/bus" ] || { echo "the session bus did not start" >&2; exit 1; }

# The driver writes the program's id here while it runs.
export QUORVA_E2E_PID_FILE="$run/quorva.pid"
echo "display $DISPLAY, artefacts in $artifacts"
# In the background so that a signal reaches the trap at once (bash runs traps
# only between commands, and `wait` is one).
/usr/bin/python3 -B -u "$scenario" --binary "$binary" --data "$data" \
  --artifacts "$artifacts" --program-dir "$run/program" &
echo $! >"$run/driver.pid"
wait "$(cat "$run/driver.pid")"
