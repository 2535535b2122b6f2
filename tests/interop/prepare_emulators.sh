#!/usr/bin/env bash
# Installs the pinned emulators and the test's functions into a cache folder:
#   prepare_emulators.sh CACHE_DIR
# Does nothing when the cache already holds what the pinned package files ask for.
# Exit codes: 0 ready, 3 the npm registry cannot be reached (the test is then skipped),
# anything else a failed install.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
cache="${1:?usage: prepare_emulators.sh CACHE_DIR}"
mkdir -p "$cache"
cache="$(cd "$cache" && pwd)"

if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  echo "node and npm are not installed (scripts/install-deps.sh installs them)" >&2
  exit 4
fi

# npm keeps its download cache in ~/.npm, which outlives a build tree on this machine,
# so a fresh clone's first install reads packages from disk instead of the registry.
npm_flags=(--no-audit --no-fund --no-update-notifier --prefer-offline --loglevel=error)

# Copies the committed files of one package into the cache and installs it there,
# unless the installed copy was made from the same files.
prepare() {
  local name="$1"; shift
  local extra="$1"; shift
  local target="$cache/$name"
  local stamp="$target/.installed-from"
  local wanted
  wanted="$( (cd "$here/$name" && cat "$@"; echo "${npm_flags[*]} $extra") | sha256sum | cut -d' ' -f1)"
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$wanted" ] && [ -d "$target/node_modules" ]; then
    return 0
  fi
  if ! timeout 60 npm ping --loglevel=error >/dev/null 2>&1; then
    echo "the npm registry cannot be reached, so $name cannot be installed" >&2
    exit 3
  fi
  rm -rf "$target"
  mkdir -p "$target"
  (cd "$here/$name" && cp "$@" "$target/")
  echo "installing $name into $target" >&2
  (cd "$target" && npm install "${npm_flags[@]}" $extra >&2)
  echo "$wanted" >"$stamp"
}

# The emulators' optional packages are left out: the only heavy one (a regular-expression
# engine for the hosting emulator, which this test does not run) compiles C++ for minutes.
# The functions keep theirs: their runtime needs them.
prepare firebase-tools --omit=optional package.json
prepare functions "" package.json index.js
echo "$cache"
