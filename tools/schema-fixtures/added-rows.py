#!/usr/bin/env python3
"""Prints the SQL of the rows a schema fixture gets besides the imported exams: the rows that the
command line of that release could not make. The same text runs on SQLite and on PostgreSQL.

    added-rows.py DATABASE.db [--repeated]

DATABASE.db is the fixture's SQLite file after the imports: its schema version says which tables
get rows, its exams table gives the columns to copy.
"""
import argparse
import sqlite3

# Made with quorvex-cli hash-password; the passwords are "senha-da-ana", "Cl4ud10!" and "técnico".
HASHES = {
    "ana": "$argon2id$v=19$m=65536,t=2,p=1$sC3kZ4lRR2fp7VkHFhBi0w$7BwONZUu+FnnKsh8NV6XzkbOpHZilyJXWWFOUcPqC48",
    "claudio": "$argon2id$v=19$m=65536,t=2,p=1$N7aj1/kAj8P3B6EBe2kp1A$ukPdmC8u9DbFQPe0l1lNSESdBCzIpoOBTLS56e3hHBU",
    "tecnica": "$argon2id$v=19$m=65536,t=2,p=1$SPmw/DWhdb3HRPvjGDr0sg$/m8oxjNbarfPcWs76HS/pBLaM2zLTJI22oGEW3NG3z0",
}


def literal(value):
    if value is None:
        return "NULL"
    if isinstance(value, int):
        return str(value)
    return "'" + value.replace("'", "''") + "'"


def insert(table, **values):
    names = ", ".join(f'"{k}"' for k in values)
    return f'INSERT INTO "{table}" ({names}) VALUES ({", ".join(literal(v) for v in values.values())});'


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("database")
    parser.add_argument("--repeated", action="store_true",
                        help="also one exam stored twice, as concurrent imports of version 1 could leave it")
    args = parser.parse_args()
    db = sqlite3.connect(args.database)
    version = db.execute('SELECT max("Versao") FROM "SchemaVersion"').fetchone()[0]
    exam_columns = [r[1] for r in db.execute('PRAGMA table_info("Paciente")') if r[1] != "Registro"]

    out = ["-- Users: the command line registers none."]
    out.append(insert("Usuarios", Nome="Ana Paula Ribeiro", Perfil="Admin", Nascimento="12/05/1980",
                      CPF="111.222.333-44", CRM=None, Telefone="(11) 91234-5678", Login="ana",
                      Senha=HASHES["ana"], Email="ana@clinica.example", OBS="Responsável pelo cadastro"))
    out.append(insert("Usuarios", Nome="Dr. Cláudio Reis", Perfil="Médico", Nascimento="01/01/1970",
                      CPF="222.333.444-55", CRM="54321-RJ", Telefone="(21) 3456-7890", Login="claudio",
                      Senha=HASHES["claudio"], Email="claudio@clinica.example",
                      OBS="Laudos às terças; “urgências” por telefone"))
    out.append(insert("Usuarios", Nome="Técnica Ana", Perfil="Técnico", Nascimento=None, CPF="",
                      CRM=None, Telefone=None, Login="tecnica", Senha=HASHES["tecnica"], Email=None,
                      OBS=None))
    out.append("-- A second patient named Maria da Silva, registered by hand, holding an exam with the "
               "number of the first Maria's exam and no recording.")
    out.append(insert("Cadastro", Nome="Maria da Silva", Sexo="Fem.", Nascimento=None, CPF="",
                      **{"Endereço": "Rua das Flores, 7"}))
    out.append('INSERT INTO "Paciente" ("idPaciente", "Exame", "Idade", "Peso", "Altura", "Laudo", '
               '"Filtro", "Ganho") VALUES ((SELECT max("idPaciente") FROM "Cadastro"), \'202400044\', '
               "'33', '60', '165', NULL, 0, 0);")
    if args.repeated:
        copied = ", ".join(f'"{c}"' for c in exam_columns)
        out.append("-- José's first exam stored twice.")
        out.append(f'INSERT INTO "Paciente" ({copied}) SELECT {copied} FROM "Paciente" WHERE "Registro" = '
                   '(SELECT min("Registro") FROM "Paciente" WHERE "Exame" = \'202400042\');')
    if version >= 2:
        out.append("-- The server's exam counter after the exams above.")
        out.append('UPDATE "ContadorExames" SET "Ultimo" = 44;')
    if version >= 3:
        out.append("-- Wrong passwords: three for claudio, one for a login nobody has.")
        out.append(insert("TentativasLogin", Login="claudio", Falhas=3, Ultima=1765650000123))
        out.append(insert("TentativasLogin", Login="não-existe", Falhas=1, Ultima=1765650100456))
    print("\n".join(out))


if __name__ == "__main__":
    main()
