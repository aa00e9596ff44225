#!/usr/bin/env bash
# Builds the Debian package from an existing build folder, installs it on THIS machine, runs the
# installed programs from /usr/bin, purges the package and checks that nothing of it is left in
# /usr. For CI and throw-away machines only (it needs root and changes the system's packages);
# a developer's scripts/test.sh never runs it.
#
#   bash scripts/package-check.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-${LAPORA_BUILD_DIR:-build}}
SUDO=""
[[ $(id -u) -ne 0 ]] && SUDO="sudo"

if dpkg-query -W -f='${Status}' lapora 2>/dev/null | grep -q "install ok installed"; then
  echo "package-check: the package lapora is installed already; purge it first (apt-get purge lapora)" >&2
  exit 1
fi

bash scripts/package.sh "$BUILD_DIR"
deb=$(realpath "$(ls "$BUILD_DIR"/lapora_*.deb)")
version=$(dpkg-deb -f "$deb" Version)

work=$(mktemp -d)
demo_pid=""
cleanup() {
  if [[ -n "$demo_pid" ]] && kill -0 "$demo_pid" 2>/dev/null; then
    kill "$demo_pid" 2>/dev/null || true
    wait "$demo_pid" 2>/dev/null || true
  fi
  if dpkg-query -W -f='${Status}' lapora 2>/dev/null | grep -q "installed"; then
    echo "package-check: purging the package after a failure"
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get purge -y lapora >/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

find /usr | sort >"$work/usr-before"
dpkg-query -W -f='${Package}\n' | sort >"$work/packages-before"

echo "== apt-get install $deb"
if ! DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y "$deb"; then
  # The package lists may be missing on a fresh machine.
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y "$deb"
fi
dpkg -L lapora | sort >"$work/package-files"

echo "== lapora --version"
got=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM /usr/bin/lapora --version)
echo "$got"
[[ "$got" == "Lapora $version" ]] || { echo "package-check: expected \"Lapora $version\"" >&2; exit 1; }
for program in lapora-rampsim lapora-live lapora-portal lapora-feedcat lapora-replay; do
  [[ "$(/usr/bin/$program --version)" == "$program $version" ]] || {
    echo "package-check: /usr/bin/$program --version does not say $version" >&2
    exit 1
  }
done

echo "== headless demo from /usr/bin"
mkdir -p "$work/tmp" "$work/home"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u LAPORA_HOME -u XDG_DATA_HOME \
  HOME="$work/home" TMPDIR="$work/tmp" XDG_RUNTIME_DIR="$work/tmp" \
  /usr/bin/lapora --demo >"$work/demo.out" 2>"$work/demo.err" &
demo_pid=$!
line=""
for _ in $(seq 1 120); do
  line=$(head -n 1 "$work/demo.out")
  [[ -n "$line" ]] && break
  kill -0 "$demo_pid" 2>/dev/null || break
  sleep 0.5
done
echo "$line"
if [[ "$line" != "Lapora běží bez obrazovky; živé výsledky: "* ]]; then
  echo "package-check: the headless demo did not say where its live page is" >&2
  cat "$work/demo.err" >&2
  exit 1
fi
port=$(sed -E 's/.*živé výsledky: http:\/\/[^:]+:([0-9]+)\/.*/\1/' <<<"$line")
# A few seconds of racing: the simulated karts pass, the page and its JSON answer.
sleep 5
kill -0 "$demo_pid" || { echo "package-check: the demo ended by itself" >&2; cat "$work/demo.err" >&2; exit 1; }
curl -fsS --max-time 10 "http://127.0.0.1:$port/" | grep -q "<html" || {
  echo "package-check: the live page on port $port did not answer" >&2
  exit 1
}
curl -fsS --max-time 10 "http://127.0.0.1:$port/api/race" | grep -q "{" || {
  echo "package-check: /api/race on port $port did not answer" >&2
  exit 1
}
echo "live page on port $port answers"
kill "$demo_pid"
wait "$demo_pid" || { echo "package-check: the demo did not end cleanly on SIGTERM" >&2; exit 1; }
demo_pid=""
echo "== apt-get purge lapora"
DEBIAN_FRONTEND=noninteractive $SUDO apt-get purge -y lapora
find /usr | sort >"$work/usr-after"
dpkg-query -W -f='${Package}\n' | sort >"$work/packages-after"

# Every file of the package is gone, and so is every folder it brought.
left=()
while read -r path; do
  [[ "$path" == "/." ]] && continue
  if [[ -e "$path" || -L "$path" ]]; then
    if [[ -d "$path" && ! -L "$path" ]] && grep -qxF "$path" "$work/usr-before"; then
      continue
    fi
    left+=("$path")
  fi
done <"$work/package-files"
# Nothing else new in /usr, apart from the packages apt brought as dependencies and the caches
# that other packages' triggers rebuild (icons, desktop entries).
: >"$work/owned"
while read -r package; do
  dpkg -L "$package" >>"$work/owned" 2>/dev/null || true
done < <(comm -13 "$work/packages-before" "$work/packages-after")
sort -u -o "$work/owned" "$work/owned"
while read -r path; do
  case "$path" in
    */icon-theme.cache | */mimeinfo.cache | /usr/lib/python3*/__pycache__* | */__pycache__/*) continue ;;
  esac
  grep -qxF "$path" "$work/owned" && continue
  # The dependencies' alternatives (update-alternatives links such as x-terminal-emulator).
  link=$(readlink "$path" || true)
  [[ "$link" == /etc/alternatives/* ]] && continue
  left+=("$path")
done < <(comm -13 "$work/usr-before" "$work/usr-after")
if ((${#left[@]} > 0)); then
  echo "package-check: left in /usr after the purge:" >&2
  printf '  %s\n' "${left[@]}" >&2
  exit 1
fi
echo "package-check: installed, ran and purged $deb; nothing of it is left in /usr"

# The packages apt brought for it go as well: the machine's packages are as they were.
mapfile -t brought < <(comm -13 "$work/packages-before" "$work/packages-after")
if ((${#brought[@]} > 0)); then
  echo "== apt-get purge of what the installation brought: ${brought[*]}"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get purge -y "${brought[@]}" >/dev/null
fi
