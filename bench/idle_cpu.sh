#!/usr/bin/env bash
# Idle cost of polling: the program polls the simulated ramps 1-3 and the relay board (no karts,
# no race) for SECONDS (default 30) and this prints its CPU use in % of one core and its
# wake-ups per second, read from /proc.
# Then, for the same time, the floor: bench_idlefloor holds the same dialogue with the simulator
# in a bare Qt program with a window and does nothing else. On a virtual machine the cost of a
# wake-up varies by a factor of two or more from one hour to the next; the floor, measured right
# after, tells how much of the program's figure is waking up and talking to the line at all.
# Usage: bench/idle_cpu.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
BUILD=${1:-build}
SECONDS_TO_MEASURE=${2:-30}
ROOT=$(mktemp -d)
LINK="$ROOT/track"
cleanup() {
  [[ -n "${LAPORA_PID:-}" ]] && kill "$LAPORA_PID" 2>/dev/null || true
  [[ -n "${SIM_PID:-}" ]] && kill "$SIM_PID" 2>/dev/null || true
  [[ -n "${FLOOR_PID:-}" ]] && kill "$FLOOR_PID" 2>/dev/null || true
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
cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{s += $1} END {printf "%d", s}'; }
switches() { cat /proc/"$1"/task/*/status | awk -v k="$2" '$1 == k ":" {s += $2} END {print s}'; }
# measure PID LABEL: prints the figures of PID over SECONDS_TO_MEASURE
measure() {
  local c0 v0 n0 c1 v1 n1
  c0=$(cpu_ns "$1"); v0=$(switches "$1" voluntary_ctxt_switches); n0=$(switches "$1" nonvoluntary_ctxt_switches)
  sleep "$SECONDS_TO_MEASURE"
  c1=$(cpu_ns "$1"); v1=$(switches "$1" voluntary_ctxt_switches); n1=$(switches "$1" nonvoluntary_ctxt_switches)
  awk -v l="$2" -v c="$((c1 - c0))" -v v="$((v1 - v0))" -v n="$((n1 - n0))" -v d="$SECONDS_TO_MEASURE" \
    'BEGIN { printf "%s over %d s: CPU %.2f %% of a core, %.1f wake-ups per second (%.1f preemptions per second)\n", l, d, c / 1e7 / d, v / d, n / d }'
}
measure "$LAPORA_PID" "idle polling"
kill "$LAPORA_PID" "$SIM_PID" 2>/dev/null || true
LAPORA_PID=
wait 2>/dev/null || true

rm -f "$LINK"
"$BUILD/tools/rampsim/lapora-rampsim" --karts 0 --ramps 1,2,3 --link "$LINK" </dev/null >/dev/null 2>&1 &
SIM_PID=$!
for _ in $(seq 50); do [[ -e "$LINK" ]] && break; sleep 0.1; done
QT_QPA_PLATFORM=offscreen "$BUILD/bench/bench_idlefloor" --window --link "$LINK" >/dev/null 2>&1 &
FLOOR_PID=$!
sleep 5
measure "$FLOOR_PID" "floor (the same dialogue in a bare Qt window program)"
