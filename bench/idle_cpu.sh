#!/usr/bin/env bash
# Idle cost of polling: the program polls the simulated ramps 1-3 and the relay board (no karts,
# no race) for SECONDS (default 30) and this prints its CPU use in % of one core and its
# wake-ups (context switches) per second, read from /proc.
# Usage: bench/idle_cpu.sh [BUILD_DIR] [SECONDS]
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

"$BUILD/tools/rampsim/lapora-rampsim" --karts 0 --ramps 1,2,3 --link "$LINK" </dev/null >/dev/null 2>&1 &
SIM_PID=$!
for _ in $(seq 50); do [[ -e "$LINK" ]] && break; sleep 0.1; done

mkdir -p "$ROOT/data/ini"
cat >"$ROOT/data/ini/lapora.ini" <<INI
[Global]
ed_FTDI_popis=$LINK
Ch_test=0
INI
cat >"$ROOT/data/ini/hw.ini" <<INI
[Rampa1]
Aktivni=1
ProData=1
[Rampa2]
Aktivni=1
[Rampa3]
Aktivni=1
[Rele1]
Aktivni=1
INI
QT_QPA_PLATFORM=offscreen "$BUILD/lapora" --data-dir "$ROOT/data" --unattended >/dev/null 2>&1 &
LAPORA_PID=$!
sleep 5 # start-up and the first poll cycles

ticks() { awk '{print $14 + $15}' "/proc/$LAPORA_PID/stat"; }
switches() { awk '/ctxt_switches/ {s += $2} END {print s}' "/proc/$LAPORA_PID/status"; }
HZ=$(getconf CLK_TCK)
t0=$(ticks); s0=$(switches)
sleep "$SECONDS_TO_MEASURE"
t1=$(ticks); s1=$(switches)
awk -v t="$((t1 - t0))" -v hz="$HZ" -v s="$((s1 - s0))" -v d="$SECONDS_TO_MEASURE" \
  'BEGIN { printf "idle polling over %d s: CPU %.2f %% of a core, %.1f wake-ups per second\n", d, 100 * t / hz / d, s / d }'
