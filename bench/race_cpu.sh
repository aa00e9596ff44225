#!/usr/bin/env bash
# CPU during a race with every monitor open: the program polls the simulated track (ramps 1-3 and
# the relay board on a pseudo-terminal, 20 karts, a lap of about 24 s, a PIT lane), the race runs
# for the whole measurement, all six monitors are open on a virtual 1920 × 1080 X display (the
# HTML monitors 1, 3 and 6 in their built-in browser windows, monitors 2, 4 and 5 as windows),
# TCP servers 1 and 2 and the RMonitor feed have two clients each, and the live results page has
# three WebSocket clients that also ask for /api/race every 5 s.
# After a warm-up it measures for SECONDS (default 180) and prints:
#  - the CPU of the program (all its threads) and of its whole process tree (the browser
#    engine's processes, lapora-live) in % of one core, each process of the tree on its own line;
#  - wake-ups per second (voluntary context switches) of the program and of the tree;
# then, for PROFILE_SECONDS (default 30, 0 for none), a profile of the tree with perf (installed
# here when missing): where the time goes by process and library, and the program's hottest
# functions.
# Usage: bench/race_cpu.sh [BUILD_DIR] [SECONDS] [PROFILE_SECONDS]
# (environment: WARMUP_SECONDS, default 40; PERF_DATA=FILE keeps the profile's recording)
# BUILD_DIR may be another tree's build: alternate runs of two builds to compare them on a machine
# whose load changes.
set -euo pipefail
BUILD=$(realpath "${1:-build}")
SECONDS_TO_MEASURE=${2:-180}
PROFILE_SECONDS=${3:-30}
WARMUP_SECONDS=${WARMUP_SECONDS:-40}

need=()
command -v Xvfb >/dev/null || need+=(xvfb)
command -v python3 >/dev/null || need+=(python3)
if [[ "$PROFILE_SECONDS" -gt 0 ]] && ! perf --version >/dev/null 2>&1; then need+=(linux-perf); fi
if [[ ${#need[@]} -gt 0 ]]; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${need[@]}" >/dev/null 2>&1 \
    || { echo "could not install ${need[*]}" >&2; exit 1; }
fi

ROOT=$(mktemp -d)
LINK="$ROOT/track"
DATA="$ROOT/data"
PIDS=()
cleanup() {
  [[ -n "${LAPORA_PID:-}" ]] && kill "$LAPORA_PID" 2>/dev/null && wait "$LAPORA_PID" 2>/dev/null || true
  for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$ROOT"
}
trap cleanup EXIT

# Ports of this run (two runs at once must not meet).
BASE=$((20000 + ($$ % 4000) * 10))
TCP1=$((BASE % 9000 + 1000)); TCP2=$((TCP1 + 1)); RMON=$((BASE + 2)); WEB=$((BASE + 3))

d=99; while [[ -e /tmp/.X$d-lock ]]; do d=$((d + 1)); done
Xvfb ":$d" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
PIDS+=($!)
export DISPLAY=":$d"
for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X$d ]] && break; sleep 0.1; done

"$BUILD/tools/rampsim/lapora-rampsim" --karts 20 --lap-ms 24000 --pit --clocks-set --ramps 1,2,3 \
  --link "$LINK" </dev/null >/dev/null 2>&1 &
PIDS+=($!)
for _ in $(seq 50); do [[ -e "$LINK" ]] && break; sleep 0.1; done

mkdir -p "$DATA/ini"
cat >"$DATA/ini/lapora.ini" <<INI
[Global]
ed_FTDI_popis=$LINK
Ch_test=0
Ch_autostart=1
ed_autostart_minuty=0
ed_autostart_sekundy=5
[TF_Seting]
CB_trate_text=Bench
[TCP]
ch_tcp_server=1
ed_tcp_port=$TCP1
ch_tcp_server2=1
ed_tcp_port2=$TCP2
[RMonitor]
ch_rmonitor=1
ed_rmonitor_port=$RMON
[Web]
ch_web_server=1
ed_web_port=$WEB
INI
cat >"$DATA/ini/lapora_trate.ini" <<INI
[Bench]
nazev=Bench
kola=200
metry=320
hodiny=0
minuty=30
sekundy=0
Ed_Prodleva_min=0
Ed_Prodleva=20
ch_kola_limit_ignore=1
ed_spodni_limit_kola=15
ch_run_backup=1
INI
cat >"$DATA/ini/hw.ini" <<INI
[Rampa1]
Aktivni=1
ProData=1
ProStart=1
[Rampa2]
Aktivni=1
ProPITin=1
[Rampa3]
Aktivni=1
ProPITout=1
[Rele1]
Aktivni=1
ProSemafor=1
ProMajak=1
DalkovePokyny=1
INI
# All six monitors start with the program; the HTML ones in their own windows (1 and 3
# maximised, as they are by default on a spectators' screen, 6 at 640 × 480) with the PIT column.
cat >"$DATA/ini/lapora_mon.ini" <<INI
[Global]
ext_mon_startup=1
Ch_ext_mon=1
Ch_ext_mon2=1
Ch_ext_mon3=1
Ch_ext_mon4=1
Ch_ext_mon5=1
Ch_ext_mon6=1
[HTMLMonitor1]
ch_html_useexternal=0
ch_ext_mon_maximize1=1
ch_title1=1
[HTMLMonitor3]
ch_html_useexternal3=0
ch_ext_mon_maximize3=1
Ch_html_PIT3=1
ch_title3=1
[HTMLMonitor6]
ch_html_useexternal6=0
ch_ext_mon_maximize6=0
ch_title6=1
INI

QT_QPA_PLATFORM=xcb QTWEBENGINE_DISABLE_SANDBOX=1 "$BUILD/lapora" --data-dir "$DATA" --unattended \
  >"$ROOT/lapora.out" 2>&1 &
LAPORA_PID=$!
for _ in $(seq 100); do
  [[ -e "$DATA/html/monitor3.html" ]] && break
  kill -0 "$LAPORA_PID" 2>/dev/null || { echo "the program ended:" >&2; tail -20 "$ROOT/lapora.out" >&2; exit 1; }
  sleep 0.2
done

# The clients: TCP servers 1 and 2 and the RMonitor feed (two each: read and thrown away), and
# three phones on the live page (WebSocket, pings answered, /api/race every 5 s).
cat >"$ROOT/clients.py" <<'PY'
import base64, os, select, socket, struct, sys, time
host = "127.0.0.1"
tcp1, tcp2, rmon, web = (int(a) for a in sys.argv[1:5])

def connect(port, first=b""):
    while True:
        try:
            s = socket.create_connection((host, port), timeout=2)
            s.setblocking(False)
            if first:
                s.sendall(first)
            return s
        except OSError:
            time.sleep(0.5)

def ws_handshake():
    key = base64.b64encode(os.urandom(16)).decode()
    return ("GET /ws HTTP/1.1\r\nHost: %s:%d\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
            "Sec-WebSocket-Key: %s\r\nSec-WebSocket-Version: 13\r\n\r\n" % (host, web, key)).encode()

def masked(opcode, payload):
    mask = os.urandom(4)
    body = bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
    return bytes([0x80 | opcode, 0x80 | len(payload)]) + mask + body

clients = {}  # socket -> [kind, port, buffer, upgraded]
def add(kind, port):
    first = ws_handshake() if kind == "ws" else (b"x" if kind == "tcp" else b"")
    s = connect(port, first)
    clients[s] = [kind, port, b"", False]

for port in (tcp1, tcp1, tcp2, tcp2):
    add("tcp", port)
for _ in range(2):
    add("rmon", rmon)
for _ in range(3):
    add("ws", web)

next_poll = time.time() + 5
while True:
    readable, _, _ = select.select(list(clients), [], [], 1.0)
    for s in readable:
        c = clients[s]
        try:
            data = s.recv(65536)
        except OSError:
            data = b""
        if not data:
            del clients[s]
            s.close()
            add(c[0], c[1])
            continue
        if c[0] != "ws":
            continue
        c[2] += data
        if not c[3]:
            end = c[2].find(b"\r\n\r\n")
            if end < 0:
                continue
            c[2] = c[2][end + 4:]
            c[3] = True
        buf = c[2]
        while len(buf) >= 2:
            opcode, n, at = buf[0] & 15, buf[1] & 127, 2
            if n == 126:
                if len(buf) < 4: break
                n, at = struct.unpack(">H", buf[2:4])[0], 4
            elif n == 127:
                if len(buf) < 10: break
                n, at = struct.unpack(">Q", buf[2:10])[0], 10
            if len(buf) < at + n:
                break
            if opcode == 9:
                s.setblocking(True); s.sendall(masked(10, buf[at:at + n])); s.setblocking(False)
            buf = buf[at + n:]
        c[2] = buf
    if time.time() >= next_poll:
        next_poll += 5
        for _ in range(3):
            try:
                q = socket.create_connection((host, web), timeout=2)
                q.sendall(("GET /api/race HTTP/1.1\r\nHost: %s\r\nConnection: close\r\n\r\n" % host).encode())
                while q.recv(65536):
                    pass
                q.close()
            except OSError:
                pass
PY
python3 "$ROOT/clients.py" "$TCP1" "$TCP2" "$RMON" "$WEB" >/dev/null 2>&1 &
PIDS+=($!)

sleep "$WARMUP_SECONDS" # start-up, the race's start, the browser windows loaded

tree() { # the program and all its descendants
  local all=" $1 " grew=1 pid ppid
  while [[ $grew -eq 1 ]]; do
    grew=0
    for stat in /proc/[0-9]*/stat; do
      { read -r pid _ <"$stat"; } 2>/dev/null || continue
      ppid=$(awk '{ sub(/^.*\) /, ""); print $2 }' "$stat" 2>/dev/null) || continue
      if [[ "$all" == *" $ppid "* && "$all" != *" $pid "* ]]; then all+="$pid "; grew=1; fi
    done
  done
  echo $all
}
# On-CPU time in ns from the scheduler, voluntary context switches (wake-ups), of one process.
snapshot() { # PID...: lines "pid comm cpu_ns wakeups"
  local p
  for p in "$@"; do
    [[ -d /proc/$p ]] || continue
    local comm cpu sw
    comm=$(tr ' ' '_' <"/proc/$p/comm" 2>/dev/null) || continue
    cpu=$(cat /proc/"$p"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%.0f", s }')
    sw=$(cat /proc/"$p"/task/*/status 2>/dev/null | awk '$1 == "voluntary_ctxt_switches:" { s += $2 } END { print s + 0 }')
    echo "$p $comm $cpu $sw"
  done
}

# The program's threads by name: "name cpu_ns wakeups", summed over the threads of one name.
threads() {
  local t
  for t in /proc/"$1"/task/*; do
    { printf '%s ' "$(tr ' ' '_' <"$t/comm")"
      awk '{ printf "%s ", $1 }' "$t/schedstat"
      awk '$1 == "voluntary_ctxt_switches:" { print $2 }' "$t/status"; } 2>/dev/null
  done | awk 'NF == 3 { c[$1] += $2; w[$1] += $3 } END { for (n in c) printf "%s %.0f %d\n", n, c[n], w[n] }'
}

PIDS_T0=$(tree "$LAPORA_PID")
snapshot $PIDS_T0 >"$ROOT/t0"
threads "$LAPORA_PID" >"$ROOT/th0"
T0=$(date +%s.%N)
sleep "$SECONDS_TO_MEASURE"
PIDS_T1=$(tree "$LAPORA_PID")
snapshot $PIDS_T1 >"$ROOT/t1"
threads "$LAPORA_PID" >"$ROOT/th1"
T1=$(date +%s.%N)

echo "race with all six monitors on a 1920 × 1080 virtual display, 20 karts, $(basename "$(dirname "$BUILD")")/$(basename "$BUILD")"
awk -v main="$LAPORA_PID" -v t0="$T0" -v t1="$T1" '
  FNR == NR { cpu0[$1] = $3; sw0[$1] = $4; next }
  {
    d = t1 - t0; c = ($3 - cpu0[$1]) / 1e7 / d; w = ($4 - sw0[$1]) / d
    printf "  %-22s pid %-7d CPU %6.2f %% of a core, %7.1f wake-ups/s%s\n", $2, $1, c, w, ($1 in cpu0) ? "" : " (started during the run)"
    tc += c; tw += w
    if ($1 == main) { mc = c; mw = w }
  }
  END {
    printf "over %.0f s: the program %.2f %% of a core (%.1f wake-ups/s), its process tree %.2f %% (%.1f wake-ups/s)\n", t1 - t0, mc, mw, tc, tw
  }' "$ROOT/t0" "$ROOT/t1"
echo "the program's threads (by name; the browser engine's own threads run in the program too)"
awk -v t0="$T0" -v t1="$T1" '
  FNR == NR { c0[$1] = $2; w0[$1] = $3; next }
  { d = t1 - t0; printf "%8.2f %% %8.1f wake-ups/s  %s\n", ($2 - c0[$1]) / 1e7 / d, ($3 - w0[$1]) / d, $1 }' \
  "$ROOT/th0" "$ROOT/th1" | sort -rn | awk '$1 >= 0.05 || $3 >= 1'

if [[ "$PROFILE_SECONDS" -gt 0 ]]; then
  pids=$(tree "$LAPORA_PID" | tr ' ' ',')
  if perf record -q -F 499 -g -e cpu-clock -p "$pids" -o "$ROOT/perf.data" -- sleep "$PROFILE_SECONDS" >/dev/null 2>&1; then
    echo "profile over ${PROFILE_SECONDS} s (perf, cpu-clock at 499 Hz; % of all samples of the tree): by process and library"
    perf report -i "$ROOT/perf.data" --no-children --sort comm,dso --stdio -q -g none --percent-limit 1 2>/dev/null \
      | sed -e 's/ *$//' -e 's/  */ /g' -e '/^$/d' | head -25
    echo "the program's hottest functions (self time, all its threads, % of the program's samples)"
    perf report -i "$ROOT/perf.data" --no-children --pid "$LAPORA_PID" --sort dso,symbol --stdio -q -g none \
      --percentage relative --percent-limit 0.7 2>/dev/null | sed -e 's/ *$//' -e 's/  */ /g' -e '/^$/d' | head -30
    # PERF_DATA=FILE keeps the recording for a closer look (perf report -i FILE).
    [[ -n "${PERF_DATA:-}" ]] && cp "$ROOT/perf.data" "$PERF_DATA"
  else
    echo "profile: perf could not record here"
  fi
fi
