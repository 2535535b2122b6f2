#!/usr/bin/env bash
# Fuzzes every target under fuzz/ for the given number of seconds each (default 60),
# at most $ORVANE_FUZZ_JOBS (default 3) at a time, at the lowest priority. Each target
# starts from its committed seeds and keeps what it finds in build-sanitize/fuzz-work/
# <target>/ (the committed seeds stay as they are); a crash leaves its input there as
# crash-*, an input slower than the target's time limit (fuzz/<target>.options) as
# timeout-*. Usage: scripts/fuzz.sh [seconds] [target ...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${ORVANE_SANITIZE_BUILD_DIR:-$root/build-sanitize}"
seconds="${1:-60}"
shift || true
jobs="${ORVANE_FUZZ_JOBS:-3}"

ORVANE_SANITIZE_BUILD_DIR="$build_dir" bash "$root/scripts/sanitize.sh" --build-only >/dev/null
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for source in "$root"/fuzz/fuzz_*.cpp; do
    targets+=("$(basename "$source" .cpp)")
  done
fi

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/fuzz/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
fuzz_one() {
  local target="$1" work="$build_dir/fuzz-work/$1" options=()
  mkdir -p "$work/corpus"
  # A target's own flags, one per line (such as a time limit per input).
  if [ -f "$root/fuzz/$target.options" ]; then
    mapfile -t options <"$root/fuzz/$target.options"
  fi
  nice -n 19 "$build_dir/fuzz/$target" "${options[@]}" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$work/" "$work/corpus" "$root/fuzz/corpus/${target#fuzz_}" >"$work/log" 2>&1 \
    && echo "$target: no finding" || echo "$target: FINDING, see $work/log"
  grep -E '^stat::number_of_executed_units' "$work/log" | sed "s/^/$target: /" || true
}
export -f fuzz_one
export build_dir root seconds
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'fuzz_one {}'
