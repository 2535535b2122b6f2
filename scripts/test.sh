#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test; then builds the
# GUI-free code with the sanitizers and runs its tests and the fuzz targets' seeds.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${ORVANE_BUILD_DIR:-$root/build}"
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"
(cd "$build_dir" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)")
bash "$root/scripts/sanitize.sh"
