#!/usr/bin/env bash
# Throw-away PostgreSQL cluster for the tests, listening on 127.0.0.1 only.
#   pg-cluster.sh start   prints "export ..." lines for the test environment
#   pg-cluster.sh stop    stops the cluster and removes its folder
# The cluster folder is remembered in $TESSALY_PG_STATE (default /tmp/tessaly-pg.state).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
schema="$here/../../db/postgresql/schema.sql"
state=${TESSALY_PG_STATE:-/tmp/tessaly-pg.$$.state}

bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -n "$bindir" ] || { echo "pg-cluster: no PostgreSQL server binaries found" >&2; exit 1; }

as_owner() {
  if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

case "${1:-}" in
start)
  dir=$(mktemp -d /tmp/tessaly-pg.XXXXXX)
  chmod 755 "$dir"
  [ "$(id -u)" = 0 ] && chown postgres: "$dir"
  pw=$(head -c 18 /dev/urandom | od -An -tx1 | tr -d ' \n')
  printf '%s\n' "$pw" > "$dir/pw"
  chmod 600 "$dir/pw"; [ "$(id -u)" = 0 ] && chown postgres: "$dir/pw"
  as_owner "$bindir/initdb" -D "$dir/data" -U postgres -A trust --no-sync -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 \
    || { cat "$dir/initdb.log" >&2; exit 1; }
  # Password logins over TCP, trust only on the private socket folder.
  cat > "$dir/data/pg_hba.conf" <<HBA
local all postgres trust
host all all 127.0.0.1/32 scram-sha-256
HBA
  port=""
  for try in $(seq 1 20); do
    p=$(( 20000 + (RANDOM % 30000) ))
    if as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 30 \
         -o "-c listen_addresses=127.0.0.1 -p $p -c unix_socket_directories=$dir -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c autovacuum=off -c max_connections=200" start >/dev/null 2>&1; then
      port=$p; break
    fi
  done
  [ -n "$port" ] || { cat "$dir/server.log" >&2; exit 1; }
  psql_admin() { as_owner psql -v ON_ERROR_STOP=1 -q -h "$dir" -p "$port" -U postgres "$@"; }
  psql_admin -d postgres -c "create role tessaly_test login createdb password '$pw'" >/dev/null
  psql_admin -d postgres -c "create database tessaly_template owner tessaly_test" >/dev/null
  PGPASSWORD="$pw" psql -v ON_ERROR_STOP=1 -q -h 127.0.0.1 -p "$port" -U tessaly_test -d tessaly_template -f "$schema" >/dev/null
  echo "$dir" > "$state"
  echo "export TESSALY_PG_STATE='$state'"
  echo "export TESSALY_TEST_PG_HOST=127.0.0.1"
  echo "export TESSALY_TEST_PG_PORT=$port"
  echo "export TESSALY_TEST_PG_USER=tessaly_test"
  echo "export TESSALY_TEST_PG_PASSWORD=$pw"
  ;;
stop)
  [ -f "$state" ] || exit 0
  dir=$(cat "$state")
  as_owner "$bindir/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$dir" "$state"
  ;;
*)
  echo "usage: $0 start|stop" >&2; exit 2;;
esac
