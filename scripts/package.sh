#!/usr/bin/env bash
# Makes the Debian package lapora_<version>_<arch>.deb from an existing build folder (default
# build/, as scripts/build.sh and scripts/test.sh leave it): nothing is built again except the
# manual pages. The package lands in the build folder; its path is the last line printed.
#
#   bash scripts/package.sh [BUILD_DIR]
#
# Installs the packaging tools it needs (help2man, lintian, appstream, desktop-file-utils,
# dpkg-dev) when they are missing, validates the desktop entry and the AppStream metainfo, and
# runs lintian on the package: an error, or a warning that has no override, fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-${LAPORA_BUILD_DIR:-build}}

if [[ ! -f "$BUILD_DIR/CMakeCache.txt" || ! -x "$BUILD_DIR/lapora" ]]; then
  echo "package.sh: $BUILD_DIR holds no build of Lapora; build it first (bash scripts/build.sh)" >&2
  exit 1
fi

TOOLS=(help2man lintian appstream desktop-file-utils dpkg-dev file)
missing=()
for p in "${TOOLS[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if ((${#missing[@]} > 0)); then
  SUDO=""
  [[ $(id -u) -ne 0 ]] && SUDO="sudo"
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The install rules and CPack's settings as the sources say now (a configure run builds nothing).
cmake "$BUILD_DIR" >/dev/null
cmake --build "$BUILD_DIR" --target lapora-package-docs

desktop-file-validate packaging/cz.lapora.Lapora.desktop
appstreamcli validate --no-net --explain "$BUILD_DIR/packaging/cz.lapora.Lapora.metainfo.xml"

rm -f "$BUILD_DIR"/lapora_*.deb
(cd "$BUILD_DIR" && cpack -G DEB -B "$PWD/cpack" >/dev/null)
mv "$BUILD_DIR"/cpack/lapora_*.deb "$BUILD_DIR"/
deb=$(ls "$BUILD_DIR"/lapora_*.deb)

echo "lintian $deb:"
lintian --fail-on error,warning --display-info "$deb" || {
  echo "package.sh: lintian found an error, or a warning without an override: fix it, or put the" \
    "override with its reason into packaging/lapora.lintian-overrides" >&2
  exit 1
}
echo "$deb"
