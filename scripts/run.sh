#!/usr/bin/env bash
# Installs what is missing, builds, and runs Orvane. Without a configuration of your
# own (ORVANE_CONFIG=/path/to/orvane.json) it runs against the local dev server.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${ORVANE_BUILD_DIR:-$root/build}"
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"

host_dir="$build_dir/host"
if [ -n "${ORVANE_CONFIG:-}" ]; then
  cp "$ORVANE_CONFIG" "$host_dir/orvane.json"
else
  cp "$root/assets/config/orvane.dev.json" "$host_dir/orvane.json"
fi
exec "$host_dir/orvane" "$@"
