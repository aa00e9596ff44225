#!/usr/bin/env bash
# Installs what is missing, builds, and starts Lapora on the built-in simulated track.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh
bash scripts/build.sh
exec "${LAPORA_BUILD_DIR:-build}/lapora" --demo "$@"
