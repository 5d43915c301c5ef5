#!/bin/bash
# Runs a test program as an ordinary user. File permissions do not stop the
# superuser, so the tests of unreadable files and read-only folders skip
# themselves under root; started by root, this runs them as "nobody" instead.
# Usage: as_unprivileged.sh <test program> [test functions...]
set -euo pipefail
program=$1
shift
if [ "$(id -u)" != 0 ]; then
  exec "$program" "$@"
fi
if ! command -v setpriv >/dev/null || ! id nobody >/dev/null 2>&1; then
  echo "setpriv or the user nobody is missing: cannot run as an ordinary user" >&2
  exit 77
fi
# A copy the ordinary user can reach wherever the build folder is.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
cp "$program" "$home/"
chown -R nobody "$home"
chmod 700 "$home"
status=0
HOME=$home XDG_RUNTIME_DIR=$home TMPDIR=$home \
  setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups \
  "$home/$(basename "$program")" "$@" || status=$?
exit $status
