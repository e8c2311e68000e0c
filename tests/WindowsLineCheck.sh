#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows package on a line: unpacked into a new folder, run on a new Wine prefix
# with nothing of the build on the path, against the throw-away PostgreSQL server of
# scripts/pg-test-server, over TLS with the server's name checked (sslmode=verify-full).
# Passes when
#   - kv3-test.exe server-setup and server-add-station make the schema and the
#     station's role over TLS;
#   - runs of the demo terminal are sent by kv3-test.exe sync, each once, and the
#     server logged their connection as TLS;
#   - an authority that did not sign the server's certificate is refused, with the
#     reason, and nothing is sent;
#   - with the server stopped, testing goes on, sync says why it cannot send and the
#     backlog holds the new runs; with the server back, sync sends them, each once.
#
# usage: WindowsLineCheck.sh WINE64 PACKAGE_ZIP PG_TEST_SERVER PG_TEST_DIR
# The server is started in PG_TEST_DIR by "PG_TEST_SERVER start" (the CTest fixture).
set -euo pipefail
wine=$1
zip=$(realpath "$2")
server_script=$3
pg_dir=$(realpath "$4")
# Wine starts slowly on a busy machine, a new prefix more so: limits only a hang reaches.
limit=${KV3_WINDOW_WAIT:-180}
psql=/usr/lib/postgresql/15/bin/psql
database=kv3win
admin=kv3winadmin
station=st-win

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

[[ -f $pg_dir/env ]] || fail "no test server: $pg_dir/env is missing (the CTest fixture \"postgres\")"
# shellcheck disable=SC1091
. "$pg_dir/env"

work=$(mktemp -d)
cleanup() {
    # The programs run inside the prefix's wineserver, which outlives them: end it too.
    [[ -d $work/prefix ]] && WINEPREFIX=$work/prefix /usr/lib/wine/wineserver -k 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

sql() {
    PGOPTIONS="-c client_min_messages=warning" "$psql" -h "$KV3_PG_SOCKET" -p "$KV3_PG_PORT" -U "$KV3_PG_ADMIN" -d "$1" -v ON_ERROR_STOP=1 -qAtX -c "$2"
}
random_text() {
    od -An -tx1 -N16 /dev/urandom | tr -d ' \n'
}

unzip -q "$zip" -d "$work"
package=$work/$(basename "$zip" .zip)
[[ -f $package/sqldrivers/qsqlpsql.dll ]] || fail "the package has no PostgreSQL driver"
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset WINEPATH
timeout "$limit" "$wine" wineboot --init >/dev/null 2>&1 || fail "a new Wine prefix could not be made"

# Runs kv3-test.exe in the package's folder; its standard output (without the
# carriage returns) in $out, its standard error in $err, its exit status in $status.
kv3_test() {
    status=0
    (cd "$package" && timeout "$limit" "$wine" kv3-test.exe "$@") >"$work/out" 2>"$work/err" || status=$?
    out=$(tr -d '\r' <"$work/out")
    err=$(tr -d '\r' <"$work/err")
}
expect() {
    local want=$1 what=$2
    [[ $status -eq $want ]] || fail "$what: exit status $status, not $want; said: $out $err"
}
windows_path() {
    echo "Z:$1"
}

# An administrator that logs in over TCP with a password, for the package's own
# server-setup; connections logged, so that the server tells whether each was TLS.
admin_password=$(random_text)
sql postgres "DROP DATABASE IF EXISTS $database WITH (FORCE)"
sql postgres "DROP ROLE IF EXISTS $admin"
sql postgres "CREATE ROLE $admin LOGIN SUPERUSER PASSWORD '$admin_password'"
sql postgres "CREATE DATABASE $database OWNER $admin"
sql postgres "ALTER SYSTEM SET log_connections = on"
sql postgres "SELECT pg_reload_conf()" >/dev/null

cp "$KV3_PG_CA" "$work/ca.crt"
openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj "/CN=another authority" \
    -keyout "$work/other.key" -out "$work/other.crt" 2>/dev/null
pgpass=$work/pgpass.conf
printf 'localhost:%s:%s:%s:%s\n' "$KV3_PG_PORT" "$database" "$admin" "$admin_password" >"$pgpass"
chmod 600 "$pgpass"
export PGPASSFILE
PGPASSFILE=$(windows_path "$pgpass")

tls="sslmode=verify-full&sslrootcert=$(windows_path "$work/ca.crt")"
admin_uri="postgresql://$admin@localhost:$KV3_PG_PORT/$database?$tls"
station_uri="postgresql://$station@localhost:$KV3_PG_PORT/$database?$tls"
untrusted_uri="postgresql://$station@localhost:$KV3_PG_PORT/$database?sslmode=verify-full&sslrootcert=$(windows_path "$work/other.crt")"
db=$(windows_path "$work/records.sqlite")

kv3_test server-setup "$admin_uri"
expect 0 "server-setup over TLS"
kv3_test server-add-station "$admin_uri" "$station"
expect 0 "server-add-station over TLS"
line=$(grep -E "^localhost:$KV3_PG_PORT:$database:$station:" <<<"$out") ||
    fail "server-add-station printed no password file line: $out"
echo "$line" >>"$pgpass"
echo "server-setup and server-add-station over TLS"

# The station's name is its role's, in the registry as a technician would set it.
"$wine" reg add 'HKCU\Software\kv3-bench\kv3-bench\records' /v station /t REG_SZ /d "$station" /f \
    >/dev/null 2>&1 || fail "the station's name could not be set in the registry"

runs_on_server() {
    sql "$database" "SELECT count(*) || ' ' || count(DISTINCT id) FROM runs WHERE station = '$station'"
}

kv3_test --demo --repeat 3 --db "$db" --serial W-1 rfid
expect 0 "three demo runs"
kv3_test sync --status --db "$db" --server "$station_uri"
expect 0 "sync --status"
[[ $out == "3 runs not yet on the server"* ]] || fail "sync --status said \"$out\""

kv3_test sync --db "$db" --server "$untrusted_uri"
[[ $status -ne 0 ]] || fail "sync trusted a server whose certificate another authority signed: $out"
grep -qi 'certificate verify failed' <<<"$err" || fail "sync refused the server without saying why: $err"
[[ $(runs_on_server) == "0 0" ]] || fail "runs reached a server that was not trusted"
echo "a server certificate of another authority is refused: $err"

kv3_test sync --db "$db" --server "$station_uri"
expect 0 "sync over TLS"
[[ $out == "Sent 3 runs to the server"*"none are left" ]] || fail "sync said \"$out\""
[[ $(runs_on_server) == "3 3" ]] || fail "the server holds $(runs_on_server) (runs, distinct), not 3 3"
server_log=$(cat "$pg_dir/server-root")/server.log
grep -q "connection authorized: user=$station database=$database.* SSL enabled" "$server_log" ||
    fail "the server logged no TLS connection of $station"
echo "three runs sent over TLS: $out"

"$server_script" halt "$pg_dir" || fail "the server could not be stopped"
kv3_test --demo --repeat 2 --db "$db" --serial W-2 rfid
expect 0 "two demo runs with the server stopped"
kv3_test sync --db "$db" --server "$station_uri"
[[ $status -ne 0 ]] || fail "sync with the server stopped succeeded: $out"
[[ -n $err ]] || fail "sync with the server stopped gave no reason"
echo "server stopped: $err"
kv3_test sync --status --db "$db" --server "$station_uri"
[[ $out == "2 runs not yet on the server"* ]] || fail "the backlog is \"$out\", not 2 runs"
"$server_script" resume "$pg_dir" || fail "the server could not be started again"
kv3_test sync --db "$db" --server "$station_uri"
expect 0 "sync after the server came back"
[[ $out == "Sent 2 runs to the server"*"none are left" ]] || fail "sync said \"$out\""
[[ $(runs_on_server) == "5 5" ]] || fail "the server holds $(runs_on_server) (runs, distinct), not 5 5"
echo "the backlog of the stopped server sent once it came back: $out"
