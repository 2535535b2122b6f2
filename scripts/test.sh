#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test; then builds it all again
# with the sanitizers and runs every test and the fuzz targets' seeds there.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${ORVANE_BUILD_DIR:-$root/build}"
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"
(cd "$build_dir" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)")
bash "$root/scripts/sanitize.sh"
