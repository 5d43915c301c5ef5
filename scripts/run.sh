#!/usr/bin/env bash
# Builds Quorva and starts it (needs a graphical session).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
exec ./build/quorva
