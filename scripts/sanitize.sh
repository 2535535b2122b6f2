#!/usr/bin/env bash
# Builds the code, every test (the screens' too) and the fuzz targets with clang's
# AddressSanitizer and UndefinedBehaviorSanitizer into build-sanitize/ (or
# $ORVANE_SANITIZE_BUILD_DIR), runs those tests offscreen and runs each fuzz target once
# over its committed seed inputs. CTEST_PARALLEL_LEVEL sets how many tests run at once.
# With --build-only it stops after building. Other arguments go to `cmake --build`.
set -euo pipefail
build_only=0
if [ "${1:-}" = "--build-only" ]; then
  build_only=1
  shift
fi
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${ORVANE_SANITIZE_BUILD_DIR:-$root/build-sanitize}"
source "$root/scripts/ccache_settings.sh"
cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++-14 -DORVANE_SANITIZE=ON >/dev/null
cmake --build "$build_dir" --target sanitize_checks "$@"
[ "$build_only" = 1 ] && exit 0
cd "$build_dir"
# Leaks are reported too; Qt's own process-wide caches are not leaks of ours.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/fuzz/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
QT_QPA_PLATFORM=offscreen ctest -L sanitize --output-on-failure -j "${CTEST_PARALLEL_LEVEL:-$(nproc)}"
