#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh
# Before anything is built: an include against the layers (or an include cycle), a file not
# formatted to .clang-format, or a function not named by the naming rule fails the run.
python3 scripts/check-layers.py
bash scripts/check-format.sh
python3 scripts/rename-functions.py --check
bash scripts/build.sh
cd "${LAPORA_BUILD_DIR:-build}"
# The longer runs (e.g. the crash test with twenty kills) only when asked for.
if [[ "${LAPORA_LONG_TESTS:-0}" == "1" ]]; then
  ctest --output-on-failure -j2 "$@"
else
  ctest --output-on-failure -j2 -LE long "$@"
fi
