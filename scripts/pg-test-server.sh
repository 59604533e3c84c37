#!/usr/bin/env bash
# A throw-away PostgreSQL server for the history's server tests, in a temporary folder.
#   pg-test-server.sh setup STATE    makes a cluster and starts it; STATE (a file) says where
#   pg-test-server.sh stop STATE     stops it (the data stay)
#   pg-test-server.sh start STATE    starts it again on the same port
#   pg-test-server.sh teardown STATE stops it and removes its folder and STATE
# PostgreSQL refuses to run as root: as root the server runs as the system user zor-pgtest,
# made here when missing. The superuser zor_admin reaches it without a password on its socket
# (in the folder) and with the password "zor-admin" on 127.0.0.1:PORT.
# STATE holds shell lines: PGTEST_DIR, PGTEST_PORT, PGTEST_SOCKET, PGTEST_BIN.
set -euo pipefail
command=${1:-}
state=${2:-}
if [ -z "$command" ] || [ -z "$state" ]; then
  echo "usage: $0 setup|stop|start|teardown STATE" >&2
  exit 2
fi
user=zor-pgtest

as_server() {
  if [ "$(id -u)" = 0 ]; then runuser -u "$user" -- "$@"; else "$@"; fi
}

newest_bin() {
  local bin
  bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
  if [ -z "$bin" ] || [ ! -x "$bin/initdb" ]; then
    echo "$0: no PostgreSQL server installed (bash scripts/deps.sh --tests installs postgresql-15)" >&2
    exit 1
  fi
  echo "$bin"
}

start_server() {
  # -w: returns once it takes connections; the log stays beside the data. A test server's data
  # need not survive a crash of the machine: no waiting for the disk.
  as_server "$PGTEST_BIN/pg_ctl" -D "$PGTEST_DIR/data" -l "$PGTEST_DIR/server.log" -w -t 60 \
    -o "-p $PGTEST_PORT -k $PGTEST_SOCKET -c listen_addresses=127.0.0.1 -c fsync=off \
        -c synchronous_commit=off -c full_page_writes=off" start >/dev/null
}

case "$command" in
setup)
  if [ -f "$state" ]; then
    bash "$0" teardown "$state" || true
  fi
  PGTEST_BIN=$(newest_bin)
  if [ "$(id -u)" = 0 ] && ! id "$user" >/dev/null 2>&1; then
    useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user"
  fi
  # Under /tmp: the build folder's parents need not be open to the server's user.
  PGTEST_DIR=$(mktemp -d /tmp/zor-pgtest.XXXXXX)
  PGTEST_SOCKET=$PGTEST_DIR
  chmod 755 "$PGTEST_DIR"
  [ "$(id -u)" = 0 ] && chown "$user" "$PGTEST_DIR"
  printf 'zor-admin\n' >"$PGTEST_DIR/admin-password"
  [ "$(id -u)" = 0 ] && chown "$user" "$PGTEST_DIR/admin-password"
  as_server "$PGTEST_BIN/initdb" -D "$PGTEST_DIR/data" -U zor_admin --auth-local=trust \
    --auth-host=scram-sha-256 --pwfile="$PGTEST_DIR/admin-password" -E UTF8 --locale=C.UTF-8 -N \
    >"$PGTEST_DIR/initdb.log"
  for attempt in 1 2 3 4 5 6 7 8; do
    PGTEST_PORT=$((20000 + RANDOM % 30000))
    if start_server 2>>"$PGTEST_DIR/start.log"; then
      {
        printf 'PGTEST_DIR=%q\n' "$PGTEST_DIR"
        printf 'PGTEST_PORT=%q\n' "$PGTEST_PORT"
        printf 'PGTEST_SOCKET=%q\n' "$PGTEST_SOCKET"
        printf 'PGTEST_BIN=%q\n' "$PGTEST_BIN"
      } >"$state"
      echo "PostgreSQL on 127.0.0.1:$PGTEST_PORT and $PGTEST_SOCKET ($PGTEST_DIR)"
      exit 0
    fi
  done
  echo "$0: the server did not start; its log:" >&2
  cat "$PGTEST_DIR/server.log" "$PGTEST_DIR/start.log" >&2 || true
  exit 1
  ;;
stop | start | teardown)
  if [ ! -f "$state" ]; then
    [ "$command" = teardown ] && exit 0
    echo "$0: no server: $state is missing" >&2
    exit 1
  fi
  # shellcheck disable=SC1090
  . "$state"
  if [ "$command" = start ]; then
    start_server
    exit 0
  fi
  if [ -f "$PGTEST_DIR/data/postmaster.pid" ]; then
    as_server "$PGTEST_BIN/pg_ctl" -D "$PGTEST_DIR/data" -m fast -w -t 60 stop >/dev/null
  fi
  if [ "$command" = teardown ]; then
    rm -rf "$PGTEST_DIR"
    rm -f "$state"
  fi
  ;;
*)
  echo "$0: unknown command $command" >&2
  exit 2
  ;;
esac
