#!/usr/bin/env bash
# Sets everything up, builds, and runs the program.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

bash "$root/scripts/setup.sh"
build="${ZASK_BUILD_DIR:-$root/build}"
exec "$build/engine-demo"
