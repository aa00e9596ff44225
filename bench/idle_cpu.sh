#!/usr/bin/env bash
# Idle cost of polling: the program polls the simulated ramps 1-3 and the relay board (no karts,
# no race) for SECONDS (default 30) and this prints its CPU use in % of one core and its
# wake-ups per second, read from /proc.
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

# On-CPU time in ns from the scheduler (exact, unlike the tick-sampled times of /proc/PID/stat),
# and the context switches of all threads: a voluntary one is a wake-up (the program slept and
# something woke it); an involuntary one is a preemption by another process.
cpu_ns() { cat /proc/"$LAPORA_PID"/task/*/schedstat | awk '{s += $1} END {printf "%d", s}'; }
switches() { cat /proc/"$LAPORA_PID"/task/*/status | awk -v k="$1" '$1 == k ":" {s += $2} END {print s}'; }
c0=$(cpu_ns); v0=$(switches voluntary_ctxt_switches); n0=$(switches nonvoluntary_ctxt_switches)
sleep "$SECONDS_TO_MEASURE"
c1=$(cpu_ns); v1=$(switches voluntary_ctxt_switches); n1=$(switches nonvoluntary_ctxt_switches)
awk -v c="$((c1 - c0))" -v v="$((v1 - v0))" -v n="$((n1 - n0))" -v d="$SECONDS_TO_MEASURE" \
  'BEGIN { printf "idle polling over %d s: CPU %.2f %% of a core, %.1f wake-ups per second (%.1f preemptions per second)\n", d, c / 1e7 / d, v / d, n / d }'
