#!/usr/bin/env bash
# Fails when a coroutine of ours holds something that g++ 12.2 compiles wrongly: a
# temporary that it destroys twice because the statement that builds it co_awaits (a
# lambda that owns what it captures, an aggregate built from a brace list, a ?: that yields
# an object), or a co_await in a condition that it resumes into a broken frame. The
# matchers, and what each one means, are in check_coawait_args.query.
#
# The check reads the syntax tree that clang builds with the flags of the normal build
# (compile_commands.json in build/, or in $ORVANE_BUILD_DIR, which CMake writes when it
# configures), so a line break or a name for a type changes nothing. It parses the sources
# under app/, platform/, host/, devserver/, tests/ and bench/ that say co_await, several at
# once ($ORVANE_CHECK_JOBS, by default one per processor).
#
#     check_coawait_args.sh [--like SOURCE] [FILE...]
#
# With FILEs it checks only those; a FILE that the build does not compile is parsed with
# the flags of SOURCE. Each finding is printed as file:line, what is wrong and the line.
# Exit status: 0 clean, 1 findings, 2 the check could not run or parse a file.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${ORVANE_BUILD_DIR:-$root/build}"
query="$root/scripts/check_coawait_args.query"
jobs="${ORVANE_CHECK_JOBS:-$(nproc)}"
like=""
if [ "${1:-}" = "--like" ]; then
  like="$(realpath "$2")"
  shift 2
fi

fail() {
  echo "check_coawait_args: $*" >&2
  exit 2
}
command -v clang-query-14 >/dev/null || fail "clang-query-14 is missing (package clang-tools-14)"
[ -f "$build_dir/compile_commands.json" ] || fail "no $build_dir/compile_commands.json: configure the build first"

# A coroutine that a macro spells would not be found by the file selection below.
if grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*define\b.*\bco_(await|return|yield)\b' \
  "$root"/{app,platform,host,devserver,tests,bench}; then
  fail "a macro spells a coroutine keyword; the check cannot select the files that use it"
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

if [ $# -gt 0 ]; then
  files=()
  for f in "$@"; do files+=("$(realpath "$f")"); done
else
  mapfile -t files < <(cd "$root" && grep -rlE --include='*.cpp' '\bco_await\b' app platform host devserver tests bench \
    | grep -v '^tests/scripts/' | sed "s|^|$root/|" | sort)
fi

# The database of the normal build, for clang: without g++'s -fcoroutines (clang has
# coroutines in C++20 without it), and with an entry for each FILE the build lacks.
python3 - "$build_dir/compile_commands.json" "$work/compile_commands.json" "$like" "${files[@]}" <<'PY'
import json, shlex, sys
source, target, like, files = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
entries = json.load(open(source))
for entry in entries:
    command = entry.pop("command", None)
    arguments = entry.pop("arguments", None) or shlex.split(command)
    entry["arguments"] = [a for a in arguments if a != "-fcoroutines"]
known = {entry["file"] for entry in entries}
donor = next((e for e in entries if e["file"] == like), None)
for f in files:
    if f in known:
        continue
    if donor is None:
        sys.exit(f"check_coawait_args: {f} is not in the build; name a source with its flags (--like)")
    arguments = [f if a == like else a for a in donor["arguments"]]
    if "-o" in arguments:
        del arguments[arguments.index("-o"):arguments.index("-o") + 2]
    entries.append(dict(directory=donor["directory"], file=f, arguments=arguments))
json.dump(entries, open(target, "w"))
PY

# Each clang-query reads one file and writes what it found to a file of its own.
printf '%s\n' "${files[@]}" | xargs -P "$jobs" -n 1 sh -c \
  'work=$0 query=$1; shift; clang-query-14 -p "$work" --extra-arg=-w -f "$query" "$@" >"$(mktemp "$work/out.XXXXXX")" 2>&1' \
  "$work" "$query" || true
cat "$work"/out.* >"$work/all"

# Every file must have been parsed and every matcher run on it. A missing moc file is the
# one error allowed: it is a test's last line, and the build may not have made it yet.
errors="$(grep -E '^([^ ]+:[0-9]+:[0-9]+: (fatal )?error: |error: |[0-9]+:[0-9]+: )' "$work/all" \
  | grep -vE "fatal error: '[^']+\.moc' file not found" || true)"
[ -z "$errors" ] || fail "clang could not read the code:"$'\n'"$errors"
matchers="$(grep -c '^match ' "$query")"
runs="$(grep -cE '^[0-9]+ match(es)?\.$' "$work/all" || true)"
[ "$runs" -eq "$((matchers * ${#files[@]}))" ] \
  || fail "expected $matchers results for each of ${#files[@]} files, got $runs"

declare -A why=(
  [lambda]="a lambda that owns what it captures is built in a statement that co_awaits: g++ 12 destroys it twice"
  [aggregate]="an aggregate is built from a brace list in a statement that co_awaits: g++ 12 destroys it twice"
  [ternary]="a ?: yields an object in a statement that co_awaits: g++ 12 destroys it twice"
  [default]="a default argument of this call builds a lambda, an aggregate or a ?: object in a statement that co_awaits: g++ 12 destroys it twice"
  [condition]="co_await in a condition, in a coroutine that declares nothing: g++ 12 resumes it into a broken frame"
)
found="$(awk -v root="$root/" '
  / note: "(lambda|aggregate|ternary|default|condition)" binds here$/ && index($0, root) == 1 {
    split(substr($0, length(root) + 1), part, ":")
    if (part[1] ~ /^(app|platform|host|devserver|tests|bench)\//) {
      match($0, /"[a-z]+"/)
      print part[1] ":" part[2] ":" substr($0, RSTART + 1, RLENGTH - 2)
    }
  }' "$work/all" | sort -t: -k1,1 -k2,2n -k3,3 -u)"
if [ -z "$found" ]; then
  echo "check_coawait_args: nothing to mend in ${#files[@]} files"
  exit 0
fi
while IFS=: read -r file line kind; do
  echo "$file:$line: [$kind] ${why[$kind]}"
  echo "    $(sed -n "${line}p" "$root/$file" | sed 's/^[[:space:]]*//')"
done <<<"$found"
count="$(wc -l <<<"$found")"
echo "$count place(s) to mend: name the value before the co_await (a coroutine that awaits in a condition: declare the awaited value first)." >&2
exit 1
