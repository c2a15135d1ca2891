#include "generateddatabase.h"

#include "platform/qt/sqldatabase.h"

#include <QDate>
#include <QDir>
#include <QStringList>

#include <cstdio>

namespace quorvex::bench {

namespace {

qint64 scalar(Database& db, const QString& sql)
{
    const SqlResult r = db.exec(sql);
    return r.ok && !r.rows.isEmpty() ? r.rows.first().value(0).toLongLong() : -1;
}

// Names from three small word lists, combined in the database: 50 x 50 x 40 = 100 000 patients,
// ten exams each, in one transaction.
bool generate(Database& db)
{
    if (scalar(db, QStringLiteral("SELECT count(*) FROM \"Cadastro\"")) >= kPatients &&
        scalar(db, QStringLiteral("SELECT count(*) FROM \"Paciente\"")) >=
            qint64(kPatients) * kExamsPerPatient)
        return true;
    std::fprintf(stderr, "generating %d patients and %d exams...\n", kPatients, kPatients * kExamsPerPatient);
    const QStringList first = QStringLiteral("Ana Antônio Beatriz Bruno Carla Carlos Cecília Daniel Débora "
                                             "Eduardo Elisa Fábio Fernanda Gabriel Gabriela "
                                             "Heitor Helena Igor Isabel João Joana José Júlia Kátia Lucas "
                                             "Luíza Marcos Maria Mateus Natália Nuno Olga "
                                             "Otávio Paula Pedro Quitéria Rafael Renata Samuel Sofia Tiago "
                                             "Tânia Ulisses Vera Vítor Wagner Yara Yuri "
                                             "Zeca Zilda")
                                  .split(QLatin1Char(' '));
    const QStringList middle =
        QStringLiteral(
            "Alves Barros Campos Dias Esteves Farias Gomes Honorato Inácio Jardim Lima Matos Nunes Oliveira "
            "Pires "
            "Queiroz Ramos Santos Teixeira Uchôa Vieira Xavier Andrade Bastos Cardoso Duarte Freitas Garcia "
            "Lopes "
            "Machado Nogueira Pereira Rocha Siqueira Torres Vasconcelos Brito Coelho Moura Prado Reis Sales "
            "Aguiar Bento Cunha Dantas Fontes Guedes Leal Moreira")
            .split(QLatin1Char(' '));
    const QStringList last = QStringLiteral("Silva Souza Costa Ferreira Rodrigues Almeida Nascimento "
                                            "Carvalho Araújo Ribeiro Martins Rocha Mendes "
                                            "Barbosa Cavalcanti Monteiro Moraes Correia Castro Fonseca Pinto "
                                            "Soares Batista Medeiros Azevedo Cardoso "
                                            "Teles Vaz Neves Brandão Peixoto Rezende Sampaio Tavares Morais "
                                            "Macedo Galvão Paiva Porto Lacerda")
                                 .split(QLatin1Char(' '));
    if (first.size() * middle.size() * last.size() != kPatients)
        return false;
    if (!db.begin())
        return false;
    bool ok = run(db, QStringLiteral("DELETE FROM \"Paciente\"")) &&
              run(db, QStringLiteral("DELETE FROM \"Cadastro\""));
    // Dates and times are bound as values into the helper tables, so that the statements below
    // read the same on every engine.
    const QStringList helpers = {
        QStringLiteral("w1 (i integer, w varchar(40))"),
        QStringLiteral("w2 (i integer, w varchar(40))"),
        QStringLiteral("w3 (i integer, w varchar(40))"),
        QStringLiteral("ten (i integer, w varchar(40), d date, t time)"),
        QStringLiteral("birth (i1 integer, i3 integer, d date)"),
    };
    for (const QString& table : helpers) {
        ok = ok && run(db, QStringLiteral("DROP TABLE IF EXISTS ") + table.section(QLatin1Char(' '), 0, 0)) &&
             run(db, QStringLiteral("CREATE TABLE ") + table);
    }
    const QStringList* lists[] = {&first, &middle, &last};
    for (int l = 0; l < 3 && ok; ++l) {
        for (int i = 0; i < lists[l]->size() && ok; ++i)
            ok = run(db, QStringLiteral("INSERT INTO w%1 VALUES (?, ?)").arg(l + 1), {i, lists[l]->at(i)});
    }
    for (int i = 0; i < kExamsPerPatient && ok; ++i)
        ok = run(
            db, QStringLiteral("INSERT INTO ten VALUES (?, ?, ?, ?)"),
            {i, QString::number(2015 + i), QDate(2015, 1, 1).addDays(i * 300), QStringLiteral("08:30:00")});
    // The birth date of each first and last name.
    for (int i1 = 0; i1 < first.size() && ok; ++i1) {
        for (int i3 = 0; i3 < last.size() && ok; ++i3)
            ok = run(db, QStringLiteral("INSERT INTO birth VALUES (?, ?, ?)"),
                     {i1, i3, QDate(1940, 1, 1).addDays(i1 * 321 + i3 * 17)});
    }
    // Rows are inserted out of name order, as a registry fills over the years.
    ok = ok &&
         run(db,
             QStringLiteral(
                 "INSERT INTO \"Cadastro\" (\"Nome\", \"Sexo\", \"Nascimento\", \"CPF\", \"Endereço\") "
                 "SELECT w1.w || ' ' || w2.w || ' ' || w3.w, CASE WHEN w1.i % 2 = 0 THEN 'Fem.' ELSE 'Masc.' "
                 "END, birth.d, "
                 "'123.456.789-' || (w1.i + w3.i), 'Rua ' || w2.w || ', ' || (w1.i * 40 + w3.i) "
                 "FROM w3, w1, w2, birth WHERE birth.i1 = w1.i AND birth.i3 = w3.i "
                 "ORDER BY w3.i, w1.i, w2.i"));
    // The last five digits of the patient's key, with leading zeros.
    const QString number =
        QStringLiteral("ten.w || substr(CAST(100000 + c.\"idPaciente\" % 100000 AS varchar(6)), 2)");
    ok = ok &&
         run(db,
             QStringLiteral(
                 "INSERT INTO \"Paciente\" (\"idPaciente\", \"Exame\", \"Idade\", \"Peso\", \"Altura\", "
                 "\"Sistolica\", "
                 "\"Diastolica\", \"Dados\", \"MedSol\", \"CRMSol\", \"DataColeta\", \"HoraColeta\", "
                 "\"NomeColeta\", \"P\", "
                 "\"PRi\", \"QRS\", \"QT\", \"QTc\", \"FC\", \"RR\", \"STD1\", \"STD2\", \"Ponto0\", "
                 "\"Ponto1\", \"PontoY0\", "
                 "\"Ganho\", \"Filtro\") "
                 "SELECT c.\"idPaciente\", %1, '' || (20 + c.\"idPaciente\" % 70), '70', '170', '120', '80', "
                 "'Paciente assintomático, exame de rotina.', 'Dr. Requisitante', '12345', ten.d, ten.t, "
                 "'Técnico', '100 ms', "
                 "'160 ms', '90 ms', '380 ms', '410 ms', '72 bpm', '833 ms', '+0.10', '-0.05', 120 + ten.i, "
                 "180, 300, 1, 0 "
                 "FROM \"Cadastro\" c, ten")
                 .arg(number));
    for (const QString& table : helpers)
        ok = ok && run(db, QStringLiteral("DROP TABLE ") + table.section(QLatin1Char(' '), 0, 0));
    if (!ok) {
        db.rollback();
        return false;
    }
    if (!db.commit())
        return false;
    run(db, QStringLiteral("ANALYZE"));
    return true;
}

} // namespace

std::vector<Engine> engines()
{
    std::vector<Engine> list;
    // QUORVEX_BENCH_DIR puts the SQLite file elsewhere (a database of another schema version
    // may already stand in the default folder).
    QString folder = qEnvironmentVariable("QUORVEX_BENCH_DIR");
    if (folder.isEmpty())
        folder = QStringLiteral("/tmp/quorvex-bench");
    QDir().mkpath(folder);
    list.push_back(
        {"SQLite", DatabaseSettings::sqliteFile(QDir(folder).filePath(QStringLiteral("Quorvex-bench.db")),
                                                DatabaseSettings::OpenMode::CreateIfMissing)});
    const QString host = qEnvironmentVariable("QUORVEX_TEST_PG_HOST");
    if (!host.isEmpty()) {
        DatabaseSettings pg = DatabaseSettings::postgresServer(
            host, qEnvironmentVariableIntValue("QUORVEX_TEST_PG_PORT"),
            qEnvironmentVariable("QUORVEX_TEST_PG_DB"), qEnvironmentVariable("QUORVEX_TEST_PG_USER"));
        SqlDatabase admin;
        if (admin.open(pg, nullptr) &&
            admin.exec(QStringLiteral("CREATE SCHEMA IF NOT EXISTS quorvex_bench")).ok) {
            pg.options = QStringLiteral("options='-c search_path=quorvex_bench'");
            list.push_back({"PostgreSQL", pg});
        }
    }
    return list;
}

bool run(Database& db, const QString& sql, const QVariantList& values)
{
    if (db.exec(sql, values).ok)
        return true;
    std::fprintf(stderr, "%s\n  %s\n", qPrintable(sql), qPrintable(db.lastError()));
    return false;
}

std::unique_ptr<DataModule> openGenerated(const Engine& engine)
{
    QString message;
    auto opened = DataModule::open(SqlDatabase::connect(engine.settings, &message));
    if (!opened) {
        std::fprintf(stderr, "%s\n", qPrintable(message.isEmpty() ? storageMessage(opened) : message));
        return nullptr;
    }
    std::unique_ptr<DataModule> module = std::move(opened.value());
    if (!generate(module->database()))
        return nullptr;
    return module;
}

} // namespace quorvex::bench
