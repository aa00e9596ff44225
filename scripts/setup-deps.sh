#!/usr/bin/env bash
# Installs the Debian packages Lapora needs to build, test and run.
# Does nothing when everything is already present.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ clang libclang-rt-14-dev clang-format pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libsqlite3-dev zlib1g-dev qt6-serialport-dev
  qt6-charts-dev qt6-svg-dev qt6-multimedia-dev qt6-webengine-dev qt6-declarative-dev qt6-httpserver-dev
  qt6-websockets-dev qt6-tools-dev libquazip1-qt6-dev qt6-qpa-plugins
  libgl-dev xvfb xauth
  poppler-utils
  python3
  libqrencode-dev
  postgresql libqt6sql6-psql libpq-dev
  help2man
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

SUDO=""
if [[ $(id -u) -ne 0 ]]; then
  SUDO="sudo"
fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
