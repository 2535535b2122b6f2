#!/usr/bin/env bash
# scripts/check_coawait_args.sh finds every fault planted in coawait_args_fixture.cpp, with
# its kind, and nothing on the correct forms beside them; so the check cannot stop seeing
# a fault without this test failing. It parses the fixture with the flags of a test that
# the build compiles (ORVANE_BUILD_DIR names the build).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
fixture="tests/scripts/coawait_args_fixture.cpp"
cd "$root"

status=0
report="$(bash scripts/check_coawait_args.sh --like tests/platform/tst_task_end.cpp "$fixture" 2>&1)" || status=$?
if [ "$status" -ne 1 ]; then
  echo "the check should have failed with findings (status 1), it gave $status:"
  echo "$report"
  exit 1
fi
expected="$(awk 'match($0, /\/\/ planted: [a-z]+$/) { print NR, substr($0, RSTART + 12) }' "$fixture")"
found="$(sed -nE "s|^$fixture:([0-9]+): \\[([a-z]+)\\].*|\\1 \\2|p" <<<"$report")"
if [ "$expected" != "$found" ]; then
  echo "the check's findings (>) differ from the planted faults (<):"
  diff <(echo "$expected") <(echo "$found") || true
  echo "$report"
  exit 1
fi
echo "all $(wc -l <<<"$expected") planted faults found, nothing else"
