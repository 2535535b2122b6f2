#!/usr/bin/env bash
# Fails when a coroutine of ours holds something that g++ 12.2 compiles wrongly: a
# temporary that it destroys twice because the statement that builds it co_awaits (a
# lambda that owns what it captures, an aggregate built from a brace list, a ?: that yields
# an object), or a co_await in a condition that it resumes into a broken frame. The
# matchers, and what each one means, are in check_coawait_args.query.
#
# The check reads the syntax tree that clang builds with the flags of the normal build
# (compile_commands.json in build/, or in $ORVANE_BUILD_DIR, which CMake writes when it
# configures), so a line break or a name for a type changes nothing. It parses several
# sources at once ($ORVANE_CHECK_JOBS, by default one per processor), the longest first.
#
# It parses each source under app/, platform/, host/, devserver/, tests/ and bench/ (not
# tests/scripts/, the planted faults of its own test) whose translation unit says
# co_await: the source itself or a file that it includes, however deep, so that a
# coroutine defined in a header is read in every source that includes it. An #include is
# followed as the compiler finds it: in the folder of the file that says it ("..." only),
# then in the -iquote, -I, -isystem and -idirafter folders of the source's entry in the
# compile database, in that order; a file found in this tree or in the build is read in
# turn, any other (Qt, the standard library) ends the path. Every #include is followed,
# also one that #if leaves out, so a source may be read that need not be. What this
# cannot see: an #include whose name a macro gives, a file that a flag includes
# (-include), and a coroutine keyword that a macro spells, which the check refuses.
#
#     check_coawait_args.sh [--like SOURCE] [FILE...]
#
# With FILEs it checks only those. A source that the build does not compile is parsed with
# the flags of SOURCE. Each finding is printed as file:line, what is wrong and the line.
# Exit status: 0 clean, 1 findings, 2 the check could not run or parse a file.
set -euo pipefail
# Every path is compared resolved: clang names the files by the paths that it opened,
# the compile database by those that CMake was given, and either may go through a link.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd -P)"
query="$root/scripts/check_coawait_args.query"
jobs="${ORVANE_CHECK_JOBS:-$(nproc)}"
like=""

fail() {
  echo "check_coawait_args: $*" >&2
  exit 2
}
if [ "${1:-}" = "--like" ]; then
  [ -f "${2:-}" ] || fail "--like names no file: ${2:-}"
  like="$(realpath "$2")"
  shift 2
fi
command -v clang-query-14 >/dev/null || fail "clang-query-14 is missing (package clang-tools-14)"
command -v clang++-14 >/dev/null || fail "clang++-14 is missing (package clang-14)"
build_dir="${ORVANE_BUILD_DIR:-$root/build}"
[ -f "$build_dir/compile_commands.json" ] || fail "no $build_dir/compile_commands.json: configure the build first"
build_dir="$(realpath "$build_dir")"
files=()
for f in "$@"; do
  [ -f "$f" ] || fail "no such file: $f"
  files+=("$(realpath "$f")")
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The tree that clang builds is large and made of many small pieces: with the heap on huge
# pages, where the kernel gives them on request, and grown in large steps, clang takes
# about a quarter less time to build it.
export GLIBC_TUNABLES=glibc.malloc.hugetlb=1:glibc.malloc.top_pad=67108864

# Refuses a macro that spells a coroutine keyword, selects the sources (or takes the
# FILEs), precompiles the headers that they share and writes the database of the normal
# build for clang: only the entries of the sources to parse, longest first, with an entry
# for each that the build lacks, and without g++'s -fcoroutines (clang has coroutines in
# C++20 without it).
python3 - "$root" "$build_dir" "$work" "$jobs" "$like" "${files[@]}" <<'PY' || exit 2
import concurrent.futures, functools, json, os, re, shlex, subprocess, sys

root, build_dir, work, jobs, like, files = *sys.argv[1:4], int(sys.argv[4]), sys.argv[5], sys.argv[6:]
folders = [os.path.join(root, f) for f in ("app", "platform", "host", "devserver", "tests", "bench")]
fixtures = os.path.join(root, "tests", "scripts")


def fail(message):
    sys.exit(f"check_coawait_args: {message}")


def inside(path, folder):
    return path.startswith(folder + os.sep)


# A file of this tree or of the build (not of Qt, nor of the standard library).
readable = lambda path: any(path == f or inside(path, f) for f in (root, build_dir))
# A path that an entry of the compile database gives, resolved; and whether it is the source.
resolved = lambda entry, path: os.path.realpath(os.path.join(entry["directory"], path))
names_source = lambda entry, argument: not argument.startswith("-") and resolved(entry, argument) == entry["file"]


@functools.lru_cache(maxsize=None)
def text(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


ours = []
for folder in folders:
    for directory, subfolders, names in os.walk(folder):
        subfolders[:] = sorted(s for s in subfolders if os.path.join(directory, s) != fixtures)
        ours += [os.path.join(directory, n) for n in sorted(names) if n.endswith((".h", ".cpp"))]

# The sources are chosen by the keyword as written, so no macro of ours may spell one. A
# directive goes on over its continuation lines, as the compiler reads it.
keyword = re.compile(r"^\s*#\s*define\b.*\bco_(await|return|yield)\b")
macros = []
for path in ours:
    first, joined = None, []
    for number, line in enumerate(text(path).split("\n"), 1):
        line = line.rstrip("\r")
        first = first or number
        joined.append(line[:-1] if line.endswith("\\") else line)
        if line.endswith("\\"):
            continue
        if keyword.match(" ".join(joined)):
            macros.append(f"{os.path.relpath(path, root)}:{first}: {' '.join(joined)}")
        first, joined = None, []
if macros:
    fail("a macro spells a coroutine keyword; the check chooses the sources by the keyword as written:\n"
         + "\n".join(macros))

entries = {}
for entry in json.load(open(os.path.join(build_dir, "compile_commands.json"))):
    command = entry.pop("command", None)
    arguments = entry.pop("arguments", None) or shlex.split(command)
    entry["arguments"] = [a for a in arguments if a != "-fcoroutines"]
    entry["file"] = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
    entries[entry["file"]] = entry
donor = entries.get(like)
if like and donor is None:
    fail(f"--like {like}: the build does not compile it")


def entry_of(source):
    if source in entries:
        return entries[source]
    if donor is None:
        fail(f"{os.path.relpath(source, root)} is not in the build: configure it again, or name a source with its flags (--like)")
    arguments = [source if names_source(donor, a) else a for a in donor["arguments"]]
    if "-o" in arguments:
        del arguments[arguments.index("-o"):arguments.index("-o") + 2]
    entries[source] = dict(directory=donor["directory"], file=source, arguments=arguments)
    return entries[source]


def search_folders(entry):
    found = {"-iquote": [], "-I": [], "-isystem": [], "-idirafter": []}
    arguments = entry["arguments"]
    for i, argument in enumerate(arguments):
        for flag in found:
            if argument == flag and i + 1 < len(arguments):
                found[flag].append(arguments[i + 1])
            elif argument.startswith(flag) and argument != flag:
                found[flag].append(argument[len(flag):])
    angled = tuple(resolved(entry, f) for flag in ("-I", "-isystem", "-idirafter") for f in found[flag])
    return tuple(resolved(entry, f) for f in found["-iquote"]) + angled, angled


include = re.compile(r'^[ \t]*#[ \t]*include[ \t]*([<"])([^">\n]+)[">]', re.M)


@functools.lru_cache(maxsize=None)
def includes(path):
    return include.findall(text(path))


@functools.lru_cache(maxsize=None)
def find(name, search):
    for folder in search:
        candidate = os.path.join(folder, name)
        if os.path.isfile(candidate):
            return os.path.realpath(candidate)
    return None


@functools.lru_cache(maxsize=None)
def translation_unit(source):
    """The files of this tree and of the build that the source includes, itself too, and
    the #includes that lead out of them (to Qt, the standard library...)."""
    quoted, angled = search_folders(entry_of(source))
    seen, outside, todo = set(), set(), [source]
    while todo:
        path = todo.pop()
        if path in seen:
            continue
        seen.add(path)
        for kind, name in includes(path):
            found = find(name, ((os.path.dirname(path),) + quoted) if kind == '"' else angled)
            if found and readable(found):
                todo.append(found)
            else:
                outside.add(f"<{name}>" if kind == "<" else f'"{name}"')
    return seen, outside


awaits = re.compile(r"\bco_await\b")
if files:
    selected = files
else:
    selected = [s for s in ours if s.endswith(".cpp") and any(awaits.search(text(p)) for p in translation_unit(s)[0])]


def shared_flags(entry):
    """The source's flags that its precompiled header is made with: all but its output,
    its name and the folders of this tree and of the build."""
    kept, arguments = [], iter(entry["arguments"][1:])
    for argument in arguments:
        if argument in ("-o", "-I", "-iquote"):
            value = next(arguments, "")
            if argument != "-o" and not readable(resolved(entry, value)):
                kept += [argument, value]
        elif not (argument == "-c" or names_source(entry, argument)
                  or argument.startswith("-I") and readable(resolved(entry, argument[2:]))):
            kept.append(argument)
    return tuple(kept)


# Most of clang's work on a source is parsing the headers of Qt and of the standard
# library. The sources that the build compiles with the same flags share that work: the
# headers from outside the tree that any of them includes are precompiled once for them
# all, with the templates that those use (by clang 14, as clang-query is), and each source
# is parsed after them. A source so sees declarations that it may not include itself, and
# every one that it does.
groups = {}
for source in selected:
    groups.setdefault(shared_flags(entry_of(source)), []).append(source)
database, precompile = [], []
for number, (flags, sources) in enumerate(sorted(groups.items(), key=lambda g: -len(g[1]))):
    header, pch = (os.path.join(work, f"shared{number}.{ext}") for ext in ("h", "pch"))
    with open(header, "w") as f:
        for name in sorted(set().union(*(translation_unit(s)[1] for s in sources))):
            f.write(f"#if __has_include({name})\n#include {name}\n#endif\n")
    precompile.append(["clang++-14", *flags, "-w", "-fpch-instantiate-templates", "-x", "c++-header", header, "-o", pch])
    for source in sources:
        entry = entry_of(source)
        database.append(dict(entry, arguments=[entry["arguments"][0], "-include-pch", pch, *entry["arguments"][1:]]))
with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
    for done in pool.map(lambda command: subprocess.run(command, capture_output=True, text=True), precompile):
        if done.returncode:
            fail(f"clang could not precompile the shared headers ({' '.join(done.args)}):\n{done.stderr}")

# A source whose own files are longer takes longer to parse: those go first, so that no
# long one starts last and leaves the other processors idle.
size = {s: sum(len(text(p)) for p in translation_unit(s)[0]) for s in selected}
database.sort(key=lambda entry: -size[entry["file"]])
json.dump(database, open(os.path.join(work, "compile_commands.json"), "w"))
with open(os.path.join(work, "files"), "w") as f:
    f.write("".join(entry["file"] + "\n" for entry in database))
PY
mapfile -t files <"$work/files"

# Each clang-query reads one file and writes what it found to a file of its own.
xargs -r -P "$jobs" -n 1 -d '\n' sh -c \
  'work=$0 query=$1; shift; clang-query-14 -p "$work" --extra-arg=-w -f "$query" "$@" >"$(mktemp "$work/out.XXXXXX")" 2>&1' \
  "$work" "$query" <"$work/files" || true
cat "$work"/out.* >"$work/all" 2>/dev/null || true

# Every file must have been parsed and the match run on it. A missing moc file is the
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
# Each place once, named from the root, in our folders only (not a generated file).
found="$(python3 - "$root" "$work/all" <<'PY'
import os, re, sys
root, found = sys.argv[1], set()
for line in open(sys.argv[2], errors="replace"):
    place = re.match(r'(.+?):(\d+):\d+: note: "(lambda|aggregate|ternary|default|condition)" binds here$', line)
    if place:
        path = os.path.relpath(os.path.realpath(place[1]), root)
        if re.match(r"(app|platform|host|devserver|tests|bench)/", path):
            found.add((path, int(place[2]), place[3]))
for path, line, kind in sorted(found):
    print(f"{path}:{line}:{kind}")
PY
)"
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
