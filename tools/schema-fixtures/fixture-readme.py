#!/usr/bin/env python3
"""Prints the README of a schema fixture folder made by make-fixtures.sh.

    fixture-readme.py NAME COMMIT FOLDER
"""
import os
import sqlite3
import subprocess
import sys

name, commit, folder = sys.argv[1:4]
subject = subprocess.run(["git", "log", "-1", "--format=%s", commit], capture_output=True, text=True,
                         cwd=os.path.dirname(os.path.abspath(__file__))).stdout.strip()
db = sqlite3.connect(os.path.join(folder, "quorvex.db"))
version = db.execute('SELECT max("Versao") FROM "SchemaVersion"').fetchone()[0]
tables = [r[0] for r in db.execute(
    "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name")]
counts = [(t, db.execute(f'SELECT count(*) FROM "{t}"').fetchone()[0]) for t in tables]
repeated = "stored twice" in open(os.path.join(folder, "added-rows.sql"), encoding="utf-8").read()

print(f"# Schema fixture {name}")
print()
print(f"A database of schema version {version}, made by the `quorvex-cli` of {commit}")
print(f"(\"{subject[:90]}{'…' if len(subject) > 90 else ''}\") with")
print(f"`tools/schema-fixtures/make-fixtures.sh {name} {commit}{' --repeated' if repeated else ''}`.")
print("Never edited by hand: a fixture is what that release made. tests/storage/migration_test.cpp opens")
print("it with today's program and checks that it upgrades and keeps every row.")
print()
print("| file | what |")
print("|---|---|")
print("| `quorvex.db` | the SQLite database |")
print("| `postgres.sql` | the PostgreSQL database, `pg_dump --inserts --no-owner --no-privileges --schema=public` |")
print("| `migrations.postgres.sql` | each migration's statements as that release sent them to the server (its log) |")
print("| `added-rows.sql` | the rows added with plain SQL after the imports, on both engines |")
print()
print("Made by that release's command line: the patients and exams of the four exam files of")
print("`tests/data/schema/exams` (`import`, in name order), then `import --yes` of")
print("`2-jose-202400043.crv` again (its modification date, time and user).")
print()
added = ["three users", "a second patient named Maria da Silva with an exam of the first Maria's exam "
         "number and no recording"]
if repeated:
    added.append("José's first exam stored a second time, as concurrent imports of version 1 could leave it")
if version >= 2:
    added.append("the server's exam counter (`ContadorExames`) at 44")
if version >= 3:
    added.append("two rows of wrong passwords (`TentativasLogin`)")
print("Added with plain SQL (`added-rows.sql`), as the command line cannot make them: " + "; ".join(added) + ".")
print()
print("Rows per table:")
print()
print("| table | rows |")
print("|---|---|")
for t, n in counts:
    print(f"| `{t}` | {n} |")
