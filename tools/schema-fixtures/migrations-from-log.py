#!/usr/bin/env python3
"""Reads a PostgreSQL server log (log_statement = all) on standard input and prints the statements
of each schema migration in it, in the layout of src/storage/migrations/*.sql, under a
"-- version N" line each.

    migrations-from-log.py COMMIT < server.log

A migration is what a connection sent between reading the stored version
(SELECT max("Versao") FROM "SchemaVersion") and recording the next one
(INSERT INTO "SchemaVersion"), the version being the value bound to that insert. Qt's driver
sends a statement with bound values as PREPARE name AS ... once and EXECUTE name (values) after.
"""
import re
import sys

MESSAGE = re.compile(r'^\d{4}-\d\d-\d\d [\d:.]+ \S+ \[(\d+)\] ([A-Z]+):  (.*)$')
PREPARE = re.compile(r'^PREPARE (\S+) AS (.*)$', re.S)
EXECUTE = re.compile(r'^EXECUTE (\S+) \((.*)\)$', re.S)


def messages(lines):
    current = None
    for line in lines:
        line = line.rstrip("\n")
        m = MESSAGE.match(line)
        if m:
            if current:
                yield current
            current = [m.group(1), m.group(2), m.group(3)]
        elif current:
            current[2] += "\n" + line
    if current:
        yield current


def main():
    commit = sys.argv[1]
    prepared = {}  # per connection: name -> statement
    pending = {}   # per connection: statements since the version was read, or None
    versions = []
    for pid, kind, text in messages(sys.stdin):
        if kind != "LOG" or not text.startswith("statement: "):
            continue
        sql = text[len("statement: "):]
        values = None
        m = PREPARE.match(sql)
        if m:
            prepared.setdefault(pid, {})[m.group(1)] = m.group(2)
            continue
        m = EXECUTE.match(sql)
        if m:
            sql, values = prepared[pid][m.group(1)], m.group(2)
        if sql.startswith('SELECT max("Versao") FROM "SchemaVersion"'):
            pending[pid] = []
        elif sql.startswith('INSERT INTO "SchemaVersion"'):
            if pending.get(pid) is not None:
                versions.append((int(values), pending[pid]))
            pending[pid] = None
        elif pending.get(pid) is not None:
            pending[pid].append(sql if values is None else f"{sql} -- ({values})")
    print(f"-- The statements of each migration as {commit} sent them to PostgreSQL, read from the")
    print("-- server's log by tools/schema-fixtures/migrations-from-log.py.")
    for version, statements in versions:
        print(f"-- version {version}")
        for sql in statements:
            print(sql + ";")


if __name__ == "__main__":
    main()
