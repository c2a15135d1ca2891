#!/usr/bin/env bash
# Makes the exam files that every schema fixture imports (tests/data/schema/exams/*.crv), with the
# program's own exam-file writer: the sample exam of the fuzzing corpus is filed into a scratch
# database, three more exams are made from it there with plain SQL, and quorvex-cli writes each
# one out with "export". Run once; the files are kept in the repository so that the fixture of
# every later version imports the very same exams.
#
#   tools/schema-fixtures/make-exams.sh QUORVEX-CLI [OUT-DIR]
#
# QUORVEX-CLI is a quorvex-cli of the current program (build-test/bin/quorvex-cli).
set -euo pipefail

repo=$(cd "$(dirname "$0")/../.." && pwd)
cli=$(realpath "${1:?usage: make-exams.sh QUORVEX-CLI [OUT-DIR]}")
out=$(realpath -m "${2:-$repo/tests/data/schema/exams}")
scratch=$(mktemp -d "${TMPDIR:-/tmp}/quorvex-exams.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
# Nothing of the user's own settings or data is read or written.
export HOME=$scratch XDG_CONFIG_HOME=$scratch/config XDG_DATA_HOME=$scratch/data
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}

seed=$scratch/seed.db
"$cli" import --create --database "$seed" "$repo/fuzz/corpus/fuzz_exam_file/full.crv" >/dev/null

# Row 1 is the corpus exam (José, 202400042, every field given). The others are copies of it
# with their own values: a second exam of José, a patient with little more than a name and an exam
# number, and a patient whose every text is at its capacity and uses Windows-1252 letters.
python3 - "$seed" <<'EOF'
import sqlite3, sys

db = sqlite3.connect(sys.argv[1])
cols = [r[1] for r in db.execute('PRAGMA table_info("Paciente")') if r[1] != "Registro"]
# A copy of row 1 repeats its exam number until it gets its own (the program makes the index again).
db.execute('DROP INDEX "Paciente_idPaciente_Exame_unico"')

def add_patient(**values):
    names = ", ".join(f'"{k}"' for k in values)
    marks = ", ".join("?" for _ in values)
    return db.execute(f'INSERT INTO "Cadastro" ({names}) VALUES ({marks})', list(values.values())).lastrowid

def add_exam(patient, blank=False, **values):
    # A copy of exam row 1 (its recording above all), with the values given; `blank` empties
    # every other text and point.
    copied = ", ".join(f'"{c}"' for c in cols)
    row = db.execute(f'INSERT INTO "Paciente" ({copied}) SELECT {copied} FROM "Paciente" WHERE "Registro" = 1')
    key = row.lastrowid
    if blank:
        keep = {"idPaciente", "Curva", "Filtro", "Ganho"}
        db.execute('UPDATE "Paciente" SET ' + ", ".join(f'"{c}" = NULL' for c in cols if c not in keep) +
                   " WHERE \"Registro\" = ?", [key])
    values["idPaciente"] = patient
    db.execute('UPDATE "Paciente" SET ' + ", ".join(f'"{c}" = ?' for c in values) + ' WHERE "Registro" = ?',
               list(values.values()) + [key])

def at(text, capacity):
    assert len(text) >= capacity, (text, capacity)
    return text[:capacity]

# José's second exam: recorded and not yet reported (so that filing it again re-saves it).
add_exam(1, Exame="202400043", Idade="75", Peso="80", Altura="172", Sistolica="142", Diastolica="91",
         Trig="210", Glic="126", CLDL="160", CHDL="38", CT="240",
         Dados="Palpitações ao esforço.\nNega síncope.\n", Medicamentos=None,
         MedSol="Dr. Íñigo Muñoz", CRMSol="998877-MG", MedLaudo=None, CRMLaudo=None,
         DataColeta="2024-11-02", HoraColeta="08:15:00", DataLaudo=None, HoraLaudo=None,
         P="0.100s", PRi="0.160s", QRS="0.090s", QT="0.380s", QTc="0.410s", SAP="+45°", SAQRS="+30°",
         SAT="+40°", FC="78 bpm", RR="0.769s",
         STD1="+0.1", STD2="-0.05", STD3="0", STaVR="-0.1", STaVL="+0.2", STaVF="-0.2",
         STV1="+0.15", STV2="+0.2", STV3="+0.1", STV4="0", STV5="-0.1", STV6="-0.15",
         Ponto0=120, Ponto1=-5, Ponto2=4464, Ponto8=-25536, MaxPD1=32767, MinPD1=-32768, PontoJ=777,
         PontoY0=-91, PontoY8=12, LinhaBaseJ=-1, PontoXJ=1,
         Laudo=None, NomeColeta="técnica Ana", Filtro=0, Ganho=1)

# A patient with nothing but a name, and an exam with nothing but its number and when it was
# recorded (an exam without the collection stamp is not filed).
maria = add_patient(Nome="Maria da Silva")
add_exam(maria, blank=True, Exame="202400044", DataColeta="2024-07-01", HoraColeta="10:00:00", Filtro=0,
         Ganho=0)

# Every text at its capacity, with letters of Windows-1252 beyond Latin-1's common ones.
edge = add_patient(Nome=at("Ñúñez Œuvre Çaçapava Müller-Lüdenscheid da Conceição Ávila", 50),
                   Sexo="Fem.", Nascimento="1960-02-29", CPF="987.654.321-00",
                   Endereço=at("Travessa Padre Antônio Vieira, 1234, apto. 56 — Bloco B", 50))
add_exam(edge, Exame="20249999999999999999", Idade="101", Peso="150.5", Altura="199.9",
         Sistolica="220", Diastolica="130", Trig="999.9", Glic="999.9", CLDL="999.9", CHDL="999.9",
         CT="999.9",
         Dados=at("Queixa: “dor” em aperto, irradiação para o braço esquerdo; "
                  "antecedentes (HAS, DM2) — € 0,00 de custo.\n" * 20, 1000),
         Medicamentos=at("Losartana 50 mg, hidroclorotiazida 25 mg, metformina 850 mg, "
                         "sinvastatina 20 mg…\n" * 4, 250),
         MedSol=at("Dra. Éloïse Ñandú Œttinger-Schäfer de Albuquerque e Sá", 50), CRMSol="1234567-SP",
         MedLaudo=at("Dr. Ælfred Ðúrán Þórsson Ørsted-Åkesson dos Santos", 50), CRMLaudo="7654321-RS",
         DataColeta="2024-12-31", HoraColeta="23:59:59", DataLaudo="2025-01-01", HoraLaudo="00:00:00",
         P="0.120s", PRi="0.200s", QRS="0.120s", QT="0.440s", QTc="0.470s", SAP="-30°", SAQRS="-90°",
         SAT="+180°", FC="150 bpm", RR="0.400s",
         STD1="-0.30", STD2="-0.25", STD3="-0.20", STaVR="+0.30", STaVL="-0.10", STaVF="+0.10",
         STV1="+0.35", STV2="+0.40", STV3="+0.25", STV4="-0.05", STV5="-0.20", STV6="-0.30",
         Ponto0=1, Ponto1=2, Ponto2=3, Ponto3=4, Ponto4=5, Ponto5=6, Ponto6=7, Ponto7=8, Ponto8=9,
         MaxPD1=-1, MinPD1=-2, MaxRD1=-3, MinRD1=-4, MaxTD1=-5, MinTD1=-6,
         LinhaBaseXJ=100, LinhaBaseXD1=200, LinhaBaseXaVF=300, PontoJ=400,
         PontoY0=-100, PontoY1=-200, PontoY2=-300, PontoY3=-400, PontoY4=-500, PontoY5=-600,
         PontoY6=-700, PontoY7=-800, PontoY8=-900, MaxPaVF=91, MinPaVF=-91, MaxRaVF=1000,
         MinRaVF=-1000, MaxTaVF=2000, MinTaVF=-2000, LinhaBaseJ=5, LinhaBaseD1=6, LinhaBaseaVF=7,
         PontoXJ=8,
         Laudo=at("Ritmo sinusal com extrassístoles ventriculares isoladas. Bloqueio de ramo "
                  "esquerdo. Sobrecarga ventricular esquerda. Alterações secundárias da "
                  "repolarização ventricular.\n" * 5, 500),
         NomeColeta=at("Técnica de enfermagem Ludmilla Øvergaard Ñúñez Ibáñez", 50), Filtro=3, Ganho=4)
db.commit()
EOF

mkdir -p "$out"
export_exam() {
    "$cli" export --database "$seed" --patient "$2" "$3" "$out/$1.crv"
}
export_exam 1-jose-202400042 "José Antônio da Conceição" 202400042
export_exam 2-jose-202400043 "José Antônio da Conceição" 202400043
export_exam 3-maria-202400044 "Maria da Silva" 202400044
export_exam 4-capacities "$(python3 -c 'import sqlite3,sys; print(sqlite3.connect(sys.argv[1]).execute("SELECT \"Nome\" FROM \"Cadastro\" WHERE \"idPaciente\" = 3").fetchone()[0])' "$seed")" 20249999999999999999
ls -l "$out"
