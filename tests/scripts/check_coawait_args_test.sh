#!/usr/bin/env bash
# scripts/check_coawait_args.sh finds every fault planted in coawait_args_fixture.cpp, with
# its kind, and nothing on the correct forms beside them; so the check cannot stop seeing
# a fault without this test failing. It does so also when the checkout is reached through
# a symbolic link; it finds a coroutine that is defined inline in a header and included by
# a source that says no coroutine keyword (coawait_args_header/, in a checkout of its own
# that the check selects from as it does from this tree); it refuses a macro that spells a
# keyword on a continuation line (coawait_args_macro.h); and it cannot run on a file that
# the build does not compile unless it is told whose flags to take. Sources are parsed
# with the flags of a test that the build compiles (ORVANE_BUILD_DIR names the build).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$root"
export ORVANE_BUILD_DIR="${ORVANE_BUILD_DIR:-$root/build}"
like="$root/tests/platform/tst_task_end.cpp"
fixture="tests/scripts/coawait_args_fixture.cpp"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failed=0

# check STATUS WHAT COMMAND...: runs the check, keeps what it printed in $report, and
# fails the test unless it ended with STATUS.
check() {
  local expected="$1" what="$2" status=0
  shift 2
  report="$("$@" 2>&1)" || status=$?
  if [ "$status" -ne "$expected" ]; then
    echo "$what: the check should have ended with status $expected, it gave $status:"
    echo "$report"
    failed=1
    return 1
  fi
}

# planted FILE...: "file:line kind" for each line marked "planted: <kind>", files named
# as the check names them (from the folder it runs in).
planted() {
  awk 'match($0, /planted: [a-z]+/) { print FILENAME ":" FNR, substr($0, RSTART + 9, RLENGTH - 9) }' "$@"
}

# expect_found WHAT FILE...: the findings in $report are exactly the faults planted in FILEs.
expect_found() {
  local what="$1" expected found
  shift
  expected="$(planted "$@")"
  found="$(sed -nE 's|^([^ ]+:[0-9]+): \[([a-z]+)\].*|\1 \2|p' <<<"$report")"
  if [ "$expected" != "$found" ]; then
    echo "$what: the check's findings (>) differ from the planted faults (<):"
    diff <(echo "$expected") <(echo "$found") || true
    echo "$report"
    failed=1
  fi
}

if check 1 "the fixture" bash scripts/check_coawait_args.sh --like "$like" "$fixture"; then
  expect_found "the fixture" "$fixture"
fi

# The whole checkout through a link, the build too where it lies inside.
linked="$work/linked"
ln -s "$root" "$linked"
# The script is named by its path through the link, as a shell that went there names it
# (env -C would hand bash the resolved folder).
if check 1 "through a link" env ORVANE_BUILD_DIR="${ORVANE_BUILD_DIR/#"$root"/$linked}" \
  bash "$linked/scripts/check_coawait_args.sh" --like "$linked/${like#"$root"/}" "$linked/$fixture"; then
  expect_found "through a link" "$fixture"
fi

if check 2 "a file that the build does not compile" bash scripts/check_coawait_args.sh "$fixture" \
  && ! grep -q "$fixture is not in the build" <<<"$report"; then
  echo "a file that the build does not compile: the check should say so:"
  echo "$report"
  failed=1
fi

# A checkout of its own, which the check selects from as it does from this tree; its
# sources are not in the build and take the flags of $like.
checkout="$work/checkout"
mkdir -p "$checkout"/{scripts,app,platform,host,devserver,tests,bench}
cp scripts/check_coawait_args.sh scripts/check_coawait_args.query "$checkout/scripts/"
cp tests/scripts/coawait_args_header/* "$checkout/app/"
cd "$checkout"
if check 1 "a coroutine inline in a header" bash scripts/check_coawait_args.sh --like "$like"; then
  expect_found "a coroutine inline in a header" app/*
fi

cp "$root/tests/scripts/coawait_args_macro.h" app/
macro="$(planted app/coawait_args_macro.h | cut -d' ' -f1)"
if check 2 "a macro over two lines" bash scripts/check_coawait_args.sh --like "$like" \
  && ! grep -q "^$macro: " <<<"$report"; then
  echo "a macro over two lines: the check should name $macro:"
  echo "$report"
  failed=1
fi

[ "$failed" -eq 0 ] || exit 1
echo "all $(planted "$root/$fixture" | wc -l) planted faults found, also through a link; the inline coroutine of a header found; the macro and the file outside the build refused"
