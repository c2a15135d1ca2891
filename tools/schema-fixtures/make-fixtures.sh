#!/usr/bin/env bash
# Makes the fixture databases of one released schema version: the quorvex-cli of the release that
# shipped it imports the exam files of tests/data/schema/exams into a new SQLite file and into a
# new PostgreSQL database, the rows that command line cannot make are added with plain SQL
# (added-rows.py), and both are written to tests/data/schema/NAME/:
#
#   quorvex.db               the SQLite file
#   postgres.sql             pg_dump --inserts of the PostgreSQL database (schema public)
#   migrations.postgres.sql  the statements of each migration as that release sent them to the
#                            server, read from the server's log
#   added-rows.sql           the SQL added after the imports
#   README.md                what the fixture holds
#
#   tools/schema-fixtures/make-fixtures.sh NAME COMMIT [--repeated]
#
# NAME is "v<version>-<commit>" (v1-ee7be9c); --repeated also stores one exam twice, as
# concurrent imports of version 1 could leave it. COMMIT is built once, without the windows,
# tests or benchmarks, in $QUORVEX_FIXTURE_WORK (default /tmp/quorvex-schema-fixtures); the
# PostgreSQL server is a throwaway cluster (scripts/services/postgres.sh).
set -euo pipefail

repo=$(cd "$(dirname "$0")/../.." && pwd)
name=${1:?usage: make-fixtures.sh NAME COMMIT [--repeated]}
commit=$(git -C "$repo" rev-parse --short=7 "${2:?usage: make-fixtures.sh NAME COMMIT [--repeated]}")
repeated=${3:-}
work=${QUORVEX_FIXTURE_WORK:-/tmp/quorvex-schema-fixtures}/$commit
out=$repo/tests/data/schema/$name
tools=$repo/tools/schema-fixtures
exams=("$repo"/tests/data/schema/exams/*.crv)
resaved=$repo/tests/data/schema/exams/2-jose-202400043.crv

# The release's command line. An early commit may not configure without the windows; then the
# windows are configured too and only the command line is built.
cli=$work/build/bin/quorvex-cli
if [ ! -x "$cli" ]; then
    mkdir -p "$work/src"
    [ -f "$work/src/CMakeLists.txt" ] || git -C "$repo" archive "$commit" | tar -x -C "$work/src"
    configure() {
        CMAKE_CXX_COMPILER_LAUNCHER=ccache cmake -S "$work/src" -B "$work/build" -G Ninja \
            -DCMAKE_BUILD_TYPE=Debug -DQUORVEX_TESTS=OFF -DQUORVEX_BENCH=OFF "$@" >"$work/configure.log" 2>&1
    }
    configure -DQUORVEX_GUI=OFF || { rm -rf "$work/build" && configure -DQUORVEX_GUI=ON; }
    nice -n 5 cmake --build "$work/build" -j2 --target quorvex-cli >"$work/build.log" 2>&1
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/quorvex-fixture.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
# Nothing of the user's own settings or data is read or written.
export HOME=$scratch XDG_CONFIG_HOME=$scratch/config XDG_DATA_HOME=$scratch/data
export PGCLIENTENCODING=UTF8
# Later releases make a missing database file only when asked to.
create=()
usage=$("$cli" 2>&1 || true)
if grep -q -- '--create' <<<"$usage"; then
    create=(--create)
fi
# Every exam file in name order, then José's unreported second exam again, answering yes to the
# re-save question (the row gets its modification date, time and user).
fill() {
    "$cli" import "${create[@]}" "$@" "${exams[@]}" >"$scratch/import.log" 2>&1 ||
        { cat "$scratch/import.log" >&2; return 1; }
    "$cli" import --yes "$@" "$resaved" >>"$scratch/import.log" 2>&1 ||
        { cat "$scratch/import.log" >&2; return 1; }
}

# SQLite
db=$scratch/quorvex.db
fill --database "$db"
python3 "$tools/added-rows.py" "$db" $repeated >"$scratch/added-rows.sql"
python3 - "$db" "$scratch/added-rows.sql" <<'EOF'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.executescript(open(sys.argv[2], encoding="utf-8").read())
db.commit()
# One self-contained file: the write-ahead log goes into it, and goes away with the last connection.
db.execute("PRAGMA wal_checkpoint(TRUNCATE)")
db.close()
EOF

# PostgreSQL, on a throwaway cluster that logs every statement.
# shellcheck source=/dev/null
source "$repo/scripts/services/postgres.sh"
psql=(/usr/lib/postgresql/15/bin/psql -X -q -v ON_ERROR_STOP=1 -h "$QUORVEX_TEST_PG_HOST"
    -p "$QUORVEX_TEST_PG_PORT" -U "$QUORVEX_TEST_PG_USER")
"${psql[@]}" -d "$QUORVEX_TEST_PG_DB" -c "ALTER SYSTEM SET log_statement = 'all'" -c "SELECT pg_reload_conf()" \
    -c "CREATE DATABASE quorvex_fixture" >/dev/null
cat >"$(dirname "$cli")/quorvex.INI" <<EOF
[Database]
Driver=QPSQL
Host=$QUORVEX_TEST_PG_HOST
Port=$QUORVEX_TEST_PG_PORT
User=$QUORVEX_TEST_PG_USER
Name=quorvex_fixture
EOF
fill
rm "$(dirname "$cli")/quorvex.INI"
"${psql[@]}" -d quorvex_fixture -f "$scratch/added-rows.sql"

mkdir -p "$out"
rm -f "$out"/quorvex.db*
cp "$db" "$out/quorvex.db"
cp "$scratch/added-rows.sql" "$out/added-rows.sql"
/usr/lib/postgresql/15/bin/pg_dump -h "$QUORVEX_TEST_PG_HOST" -p "$QUORVEX_TEST_PG_PORT" \
    -U "$QUORVEX_TEST_PG_USER" --inserts --no-owner --no-privileges --schema=public quorvex_fixture \
    >"$out/postgres.sql"
python3 "$tools/migrations-from-log.py" "$commit" <"$QUORVEX_PG_DIR/server.log" >"$out/migrations.postgres.sql"
python3 "$tools/fixture-readme.py" "$name" "$commit" "$out" >"$out/README.md"
ls -l "$out"
