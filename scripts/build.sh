#!/usr/bin/env bash
# Configures and builds everything into build/ (or $ORVANE_BUILD_DIR).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${ORVANE_BUILD_DIR:-$root/build}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
# Debug information names the build folder; without this a clone in another folder (CI,
# a second worktree) would miss every cached object.
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"
# The precompiled headers are made in the same build that uses them, just before the files
# that include them, and hold the definitions and times they were made with: without
# this ccache would refuse every file that uses one.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build_dir" "$@"
