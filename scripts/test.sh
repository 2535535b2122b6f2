#!/usr/bin/env bash
# Installs what is missing, checks the coroutines for what g++ 12 compiles wrongly while
# it builds everything, and runs every test; then builds it all again with the sanitizers
# and runs every test and the fuzz targets' seeds there.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${ORVANE_BUILD_DIR:-$root/build}"
bash "$root/scripts/install-deps.sh"
# The interoperability test installs its emulators into $build_dir/interop-cache on its
# first run, which in a fresh clone held up the end of the test run for minutes. They are
# installed here while the code compiles instead; the test then finds them ready. A failed
# install is left to the test, which tries again and reports it.
mkdir -p "$build_dir"
bash "$root/tests/interop/prepare_emulators.sh" "$build_dir/interop-cache" \
  >"$build_dir/interop-prepare.log" 2>&1 &
prepare_pid=$!
# The coroutine check (check_coawait_args.sh) reads the compile database that configuring
# writes, so it runs beside the build; a finding fails the test command once the build is
# done, before the tests run.
bash "$root/scripts/build.sh" --target rebuild_cache >/dev/null
bash "$root/scripts/check_coawait_args.sh" >"$build_dir/coawait-check.log" 2>&1 &
check_pid=$!
bash "$root/scripts/build.sh"
wait "$prepare_pid" || true
if ! wait "$check_pid"; then
  cat "$build_dir/coawait-check.log" >&2
  exit 1
fi
# Most tests spend much of their time waiting (timers, loopback requests, child
# processes), so twice as many run at once as there are processors.
export CTEST_PARALLEL_LEVEL="${CTEST_PARALLEL_LEVEL:-$((2 * $(nproc)))}"
(cd "$build_dir" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure)
bash "$root/scripts/sanitize.sh"
