#!/usr/bin/env bash
# Installs what is missing, builds, and starts Lapora on the built-in simulated track.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh
bash scripts/build.sh
# The browser engine of the monitor windows will not start its sandbox as root.
if [[ $(id -u) -eq 0 ]]; then
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi
exec "${LAPORA_BUILD_DIR:-build}/lapora" --demo "$@"
