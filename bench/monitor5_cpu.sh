#!/usr/bin/env bash
# Idle cost of window monitor 5 (its 100 ms tick and the cells it repaints): the program polls
# the simulated ramps (no karts, no race) for SECONDS (default 30), once without and once with
# monitor 5 open (1280 × 720), and this prints the CPU use of each run in % of one core and the
# difference. Runs under QT_QPA_PLATFORM (default offscreen, which paints into memory).
# Usage: bench/monitor5_cpu.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
BUILD=${1:-build}
SECONDS_TO_MEASURE=${2:-30}
ROOT=$(mktemp -d)
LINK="$ROOT/track"
cleanup() {
  [[ -n "${LAPORA_PID:-}" ]] && kill "$LAPORA_PID" 2>/dev/null || true
  [[ -n "${SIM_PID:-}" ]] && kill "$SIM_PID" 2>/dev/null || true
  rm -rf "$ROOT"
}
trap cleanup EXIT

"$BUILD/tools/rampsim/lapora-rampsim" --karts 0 --ramps 1 --link "$LINK" </dev/null >/dev/null 2>&1 &
SIM_PID=$!
for _ in $(seq 50); do [[ -e "$LINK" ]] && break; sleep 0.1; done

HZ=$(getconf CLK_TCK)
measure() { # $1: 1 with monitor 5
  local data="$ROOT/data$1"
  mkdir -p "$data/ini"
  printf '[Global]\ned_FTDI_popis=%s\nCh_test=0\n' "$LINK" >"$data/ini/lapora.ini"
  printf '[Rampa1]\nAktivni=1\nProData=1\n[Rele1]\nAktivni=0\n' >"$data/ini/hw.ini"
  printf '[Global]\next_mon_startup=%s\nCh_ext_mon5=%s\n' "$1" "$1" >"$data/ini/lapora_mon.ini"
  printf '[TFmonitor5]\nLeft=0\nTop=0\nWidth=1280\nHeight=720\n' >"$data/ini/okna.ini"
  QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$BUILD/lapora" --data-dir "$data" --unattended >/dev/null 2>&1 &
  LAPORA_PID=$!
  sleep 5
  local t0 t1
  t0=$(awk '{print $14 + $15}' "/proc/$LAPORA_PID/stat")
  sleep "$SECONDS_TO_MEASURE"
  t1=$(awk '{print $14 + $15}' "/proc/$LAPORA_PID/stat")
  kill "$LAPORA_PID"; wait "$LAPORA_PID" 2>/dev/null || true
  LAPORA_PID=
  awk -v t="$((t1 - t0))" -v hz="$HZ" -v d="$SECONDS_TO_MEASURE" 'BEGIN { printf "%.2f", 100 * t / hz / d }'
}
without=$(measure 0)
with=$(measure 1)
echo "idle over ${SECONDS_TO_MEASURE} s: without monitor 5 ${without} %, with monitor 5 ${with} % of a core"
awk -v a="$without" -v b="$with" 'BEGIN { printf "monitor 5 costs %.2f %% of a core\n", b - a }'
