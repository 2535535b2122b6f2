#!/usr/bin/env bash
# Installs what is missing, builds, and runs Orvane. Without a configuration of your
# own (ORVANE_CONFIG=/path/to/orvane.json) it runs against the local dev server, which
# it starts on port 8765 and stops again when the app exits.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${ORVANE_BUILD_DIR:-$root/build}"
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"

host_dir="$build_dir/host"
if [ -n "${ORVANE_CONFIG:-}" ]; then
  cp "$ORVANE_CONFIG" "$host_dir/orvane.json"
  exec "$host_dir/orvane" "$@"
fi
cp "$root/assets/config/orvane.dev.json" "$host_dir/orvane.json"

port=8765 # the port that orvane.dev.json names
"$build_dir/devserver/orvane-devserver" --check-keys --port "$port" &
server_pid=$!
stop_server() {
  kill "$server_pid" 2>/dev/null || true
  wait "$server_pid" 2>/dev/null || true
}
trap stop_server EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# True once the server answers a request for its model list.
answers() {
  (
    exec 3<>"/dev/tcp/127.0.0.1/$port" || exit 1
    printf 'GET /openrouter/api/v1/models HTTP/1.1\r\nHost: 127.0.0.1:%s\r\nConnection: close\r\n\r\n' "$port" >&3
    IFS= read -r -t 2 status <&3 || exit 1
    [[ "$status" == "HTTP/1.1 200"* ]]
  ) 2>/dev/null
}

for _ in $(seq 1 100); do
  answers && break
  if ! kill -0 "$server_pid" 2>/dev/null; then
    echo "run.sh: the dev server did not start (is port $port in use?)" >&2
    exit 1
  fi
  sleep 0.1
done
if ! answers; then
  echo "run.sh: the dev server does not answer on port $port" >&2
  exit 1
fi

status=0
"$host_dir/orvane" "$@" || status=$?
exit "$status"
