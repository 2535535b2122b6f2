#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Orvane need.
# Safe to run again; works as root or through sudo.
set -euo pipefail

packages=(
  cmake ninja-build g++ ccache pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev qt6-translations-l10n
  qt6-base-private-dev # one test reads what a laid-out text keeps of its fonts
  libqt6svg6 qt6-qpa-plugins
  qcoro-qt6-dev
  libsqlite3-dev sqlite3
  libmd4c-dev libmd4c-html0-dev
  libre2-dev
  qtkeychain-qt6-dev
  libbenchmark-dev
  clang-14 libclang-rt-14-dev
  clang-tools-14 python3 # clang-query and the compile database: scripts/check_coawait_args.sh
  fonts-noto-core
  poppler-utils
  xvfb xauth
  ffmpeg
  dbus-daemon
)
# Node.js and npm run the emulators of the interoperability test; a machine that
# already has both (from any source) keeps its own.
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  packages+=(nodejs npm)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
