#!/usr/bin/env bash
# Sets everything up, builds, and runs every test.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

bash "$root/scripts/setup.sh"
ctest --test-dir "${ZASK_BUILD_DIR:-$root/build}" --output-on-failure --timeout 600
