# shellcheck shell=bash
# Sourced by scripts/test: starts a throwaway PostgreSQL cluster in a temporary folder, listening
# only on a unix socket there, for the database tests; exports QUORVEX_TEST_PG_HOST, _PORT, _USER
# and _DB; stops the cluster and removes the folder when the sourcing script exits.
# Works as root (the cluster runs as user postgres) and as an ordinary user (it runs as that user).
# Source it by hand before running a database benchmark against PostgreSQL.

quorvex_pg_start() {
    local bindir=/usr/lib/postgresql/15/bin
    if [ ! -x "$bindir/initdb" ]; then
        echo "postgres.sh: $bindir/initdb not found; PostgreSQL tests will be skipped" >&2
        return 0
    fi
    local run=()
    QUORVEX_PG_DIR=$(mktemp -d "${TMPDIR:-/tmp}/quorvex-pg.XXXXXX")
    chmod 755 "$QUORVEX_PG_DIR"
    if [ "$(id -u)" -eq 0 ]; then
        chown postgres: "$QUORVEX_PG_DIR"
        run=(runuser -u postgres --)
    fi
    local port=5433 user=quorvex_test db=quorvex_test
    if ! "${run[@]}" "$bindir/initdb" -D "$QUORVEX_PG_DIR/data" -U "$user" --auth=trust -E UTF8 --no-locale \
        >"$QUORVEX_PG_DIR/initdb.log" 2>&1; then
        echo "postgres.sh: initdb failed:" >&2
        cat "$QUORVEX_PG_DIR/initdb.log" >&2
        return 1
    fi
    # A throwaway cluster: no TCP listener, no fsync; room for the import load run of
    # tools/importload (120 processes at once).
    if ! "${run[@]}" "$bindir/pg_ctl" -D "$QUORVEX_PG_DIR/data" -l "$QUORVEX_PG_DIR/server.log" -w -t 60 \
        -o "-k $QUORVEX_PG_DIR -p $port -c listen_addresses= -c fsync=off -c full_page_writes=off -c max_connections=200" start >/dev/null; then
        echo "postgres.sh: the server did not start:" >&2
        cat "$QUORVEX_PG_DIR/server.log" >&2
        return 1
    fi
    QUORVEX_PG_RUN="${run[*]}"
    trap 'quorvex_pg_stop' EXIT
    if ! "${run[@]}" "$bindir/createdb" -h "$QUORVEX_PG_DIR" -p "$port" -U "$user" "$db"; then
        echo "postgres.sh: createdb failed" >&2
        return 1
    fi
    export QUORVEX_TEST_PG_HOST="$QUORVEX_PG_DIR"
    export QUORVEX_TEST_PG_PORT="$port"
    export QUORVEX_TEST_PG_USER="$user"
    export QUORVEX_TEST_PG_DB="$db"
    echo "postgres.sh: PostgreSQL running on socket $QUORVEX_PG_DIR, port $port, database $db"
}

quorvex_pg_stop() {
    local status=$?
    if [ -n "${QUORVEX_PG_DIR:-}" ] && [ -d "$QUORVEX_PG_DIR" ]; then
        # shellcheck disable=SC2086
        ${QUORVEX_PG_RUN:-} /usr/lib/postgresql/15/bin/pg_ctl -D "$QUORVEX_PG_DIR/data" -m fast -w stop \
            >/dev/null 2>&1 || true
        rm -rf "$QUORVEX_PG_DIR"
    fi
    if [ -n "${QUORVEX_PG_PREVIOUS_TRAP:-}" ]; then
        eval "$QUORVEX_PG_PREVIOUS_TRAP"
    fi
    return $status
}

# Keep a trap that another service set before this one.
QUORVEX_PG_PREVIOUS_TRAP=$(trap -p EXIT | sed -e "s/^trap -- '\(.*\)' EXIT$/\1/")
quorvex_pg_start
