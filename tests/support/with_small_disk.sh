#!/bin/sh
# Runs a command on a small disk of its own, so that a test can fill it up for
# real: a private mount namespace (no privileges needed) with a tmpfs of a few
# megabytes mounted on a fresh folder. The command gets the folder in
# QUORVA_SMALL_DISK, and TMPDIR points into it, so temporary program folders
# lie on the small disk too. Exits with 77 (the test counts as skipped) when
# this machine allows no such namespace or mount, and says why.
set -u
size=${QUORVA_SMALL_DISK_SIZE:-4m}
skipped=77

if [ "${1:-}" = --inside ]; then
    disk=$2
    shift 2
    if ! err=$(mount -t tmpfs -o "size=$size,mode=0700" quorva-small-disk "$disk" 2>&1); then
        echo "skipped: no tmpfs can be mounted in a private namespace here: $err"
        exit $skipped
    fi
    mkdir "$disk/tmp" || exit 1
    QUORVA_SMALL_DISK=$disk TMPDIR=$disk/tmp exec "$@"
fi

if [ $# -eq 0 ]; then
    echo "usage: $0 command [arguments...]" >&2
    exit 2
fi
if ! command -v unshare >/dev/null 2>&1; then
    echo "skipped: no unshare command here, so no private small disk"
    exit $skipped
fi
if ! err=$(unshare -rm true 2>&1); then
    echo "skipped: no private mount namespace here: $err"
    exit $skipped
fi
disk=$(mktemp -d "${TMPDIR:-/tmp}/quorva-disk.XXXXXX") || exit 1
unshare -rm sh "$0" --inside "$disk" "$@"
rc=$?
rmdir "$disk"
exit $rc
