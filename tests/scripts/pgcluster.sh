#!/usr/bin/env bash
# A throw-away PostgreSQL cluster for the tests of the central archive.
#   pgcluster.sh start STATE_DIR   makes a cluster in a new temporary folder, starts it on a free
#                                  port of 127.0.0.1 and writes STATE_DIR/pg.env
#   pgcluster.sh stop STATE_DIR    stops it and removes the temporary folder
# The server runs as an unprivileged user when started by root (PostgreSQL refuses root). Its
# superuser logs in with a password (scram-sha-256) that the tests read from a password file, as
# a real installation does.
set -euo pipefail

command=${1:?start or stop}
state=${2:?state folder}

find_bin() {
  if command -v "$1" >/dev/null 2>&1; then
    command -v "$1"
    return
  fi
  local found
  found=$(ls -1d /usr/lib/postgresql/*/bin/"$1" 2>/dev/null | sort -V | tail -n 1)
  [[ -n "$found" ]] || { echo "pgcluster: $1 not found (Debian package postgresql)" >&2; exit 1; }
  echo "$found"
}

as_owner() {
  if [[ $(id -u) -eq 0 ]]; then
    runuser -u nobody -- "$@"
  else
    "$@"
  fi
}

stop_cluster() {
  [[ -f "$state/pg.env" ]] || return 0
  # shellcheck disable=SC1091
  source "$state/pg.env"
  if [[ -d "${LAPORA_TEST_PG_DIR:-}/data" ]]; then
    as_owner "$(find_bin pg_ctl)" -D "$LAPORA_TEST_PG_DIR/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  [[ -n "${LAPORA_TEST_PG_DIR:-}" ]] && rm -rf "$LAPORA_TEST_PG_DIR"
  rm -f "$state/pg.env" "$state/pgpass"
}

case "$command" in
start)
  mkdir -p "$state"
  stop_cluster
  dir=$(mktemp -d /tmp/lapora-pg.XXXXXX)
  chmod 755 "$dir"
  password="lapora-test-$(od -An -N8 -tx1 /dev/urandom | tr -d ' \n')"
  printf '%s\n' "$password" >"$dir/pwfile"
  if [[ $(id -u) -eq 0 ]]; then
    chown -R nobody "$dir"
  fi
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  as_owner "$(find_bin initdb)" -D "$dir/data" -U lapora_admin --pwfile="$dir/pwfile" \
    --auth-local=scram-sha-256 --auth-host=scram-sha-256 -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 \
    || { cat "$dir/initdb.log" >&2; exit 1; }
  rm -f "$dir/pwfile"
  cat >>"$dir/data/postgresql.conf" <<CONF
listen_addresses = '127.0.0.1'
port = $port
unix_socket_directories = '$dir'
max_connections = 60
fsync = off
synchronous_commit = off
full_page_writes = off
CONF
  as_owner "$(find_bin pg_ctl)" -D "$dir/data" -l "$dir/server.log" -w -t 60 start >/dev/null \
    || { cat "$dir/server.log" >&2; exit 1; }
  printf '127.0.0.1:%s:*:lapora_admin:%s\n' "$port" "$password" >"$state/pgpass"
  chmod 600 "$state/pgpass"
  {
    echo "LAPORA_TEST_PG_DIR=$dir"
    echo "LAPORA_TEST_PG_PORT=$port"
  } >"$state/pg.env"
  echo "PostgreSQL test cluster on 127.0.0.1:$port ($dir)"
  ;;
stop)
  stop_cluster
  ;;
*)
  echo "usage: pgcluster.sh start|stop STATE_DIR" >&2
  exit 2
  ;;
esac
