#include "capture/leadsamples.h"
#include "databasefixture.h"
#include "fakes/fakemessagesink.h"
#include "format/examtexts.h"
#include "format/parsers.h"
#include "measurement/measurementset.h"
#include "storage/clinicstore.h"
#include "storage/curveimage.h"
#include "storage/examdata.h"
#include "storage/examfield.h"
#include "storage/examstore.h"
#include "storage/examwindowtexts.h"
#include "storage/recordadapter.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace quorvex {
namespace {

const QDateTime kNow(QDate(2024, 3, 5), QTime(10, 20, 30));

class ClinicStoreTest : public DatabaseFixture
{
protected:
    void SetUp() override
    {
        DatabaseFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_module = openModule(&m_failing);
        ASSERT_TRUE(m_module);
        m_store = std::make_unique<ClinicStore>(m_module->database());
    }

    Database& db() { return m_module->database(); }
    bool nullsFirst() { return db().dialect().nullsFirst(); }

    // Patients inserted in this order (an empty name stored as null); their keys.
    std::vector<qint64> addPatients(const QStringList& names)
    {
        std::vector<qint64> keys;
        for (const QString& name : names) {
            const QVariant value = name.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(name);
            const SqlResult r = db().exec(
                QStringLiteral(
                    "INSERT INTO \"Cadastro\" (\"Nome\", \"Sexo\") VALUES (?, ?) RETURNING \"idPaciente\""),
                {value, QStringLiteral("Fem.")});
            EXPECT_TRUE(r.ok && !r.rows.isEmpty()) << db().lastError().toStdString();
            keys.push_back(r.ok && !r.rows.isEmpty() ? r.rows.first().value(0).toLongLong() : -1);
        }
        return keys;
    }
    qint64 addExam(qint64 patient, const QString& number)
    {
        const QVariant value = number.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(number);
        const SqlResult r =
            db().exec(QStringLiteral("INSERT INTO \"Paciente\" (\"idPaciente\", \"Exame\", "
                                     "\"DataColeta\") VALUES (?, ?, ?) RETURNING \"Registro\""),
                      {patient, value, QStringLiteral("2024-03-05")});
        EXPECT_TRUE(r.ok && !r.rows.isEmpty()) << db().lastError().toStdString();
        return r.ok && !r.rows.isEmpty() ? r.rows.first().value(0).toLongLong() : -1;
    }
    // Every patient in the table's name order, as the first page without a prefix gives them.
    std::vector<PatientRow> allPatients()
    {
        const auto page = m_store->findPatients(QString(), PageRequest{std::nullopt, true, false, 1000});
        EXPECT_TRUE(page) << storageMessage(page).toStdString();
        return page ? page.value().rows : std::vector<PatientRow>();
    }
    static QStringList names(const std::vector<PatientRow>& rows)
    {
        QStringList out;
        for (const PatientRow& r : rows)
            out.append(r.name);
        return out;
    }

    qint64 count(const char* table)
    {
        const SqlResult r =
            db().exec(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(QLatin1String(table)), {});
        return r.ok && !r.rows.isEmpty() ? r.rows.first().value(0).toLongLong() : -1;
    }

    std::unique_ptr<DataModule> m_module;
    FailingDatabase* m_failing = nullptr;
    std::unique_ptr<ClinicStore> m_store;
};

TEST_P(ClinicStoreTest, PatientSearchPagesAroundTheFirstNameBeginningWithThePrefix)
{
    addPatients({"Bruno", "Anabela", "ana", "André", "Ana", "50%_off", "Zé", "Zeca", ""});
    // Byte order; the patient without a name first on one engine, last on the other.
    QStringList order = {"50%_off", "Ana", "Anabela", "André", "Bruno", "Zeca", "Zé", "ana"};
    if (nullsFirst())
        order.prepend(QString());
    else
        order.append(QString());
    ASSERT_EQ(names(allPatients()), order);

    const struct
    {
        const char* prefix;
        const char* match; // nullptr: none, and no rows
    } cases[] = {
        {"A", "Ana"},    {"An", "Ana"},  {"Ana", "Ana"}, {"Anab", "Anabela"}, {"And", "André"},
        {"a", "ana"},    {"Z", "Zeca"},  {"Zé", "Zé"},   {"50%", "50%_off"},  {"Bru", "Bruno"},
        {"5_", nullptr}, {"%", nullptr}, {"C", nullptr}, {"anA", nullptr},    {"Zéz", nullptr},
    };
    for (const int count : {40, 4, 1}) {
        for (const auto& c : cases) {
            const QString prefix = QString::fromUtf8(c.prefix);
            const auto page = m_store->findPatients(prefix, PageRequest{std::nullopt, true, false, count});
            ASSERT_TRUE(page) << storageMessage(page).toStdString();
            const Page<PatientRow>& p = page.value();
            if (!c.match) {
                EXPECT_EQ(p.match, -1) << c.prefix;
                EXPECT_TRUE(p.rows.empty()) << c.prefix;
                continue;
            }
            ASSERT_GE(p.match, 0) << c.prefix;
            EXPECT_EQ(p.rows.at(std::size_t(p.match)).name, QString::fromUtf8(c.match)) << c.prefix;
            // Up to half the page before the match, then the match and the rows after it, in order.
            const int at = int(order.indexOf(QString::fromUtf8(c.match)));
            const int before = std::min(at, count / 2);
            EXPECT_EQ(p.match, before) << c.prefix;
            EXPECT_EQ(names(p.rows), order.mid(at - before, count)) << c.prefix << " " << count;
            EXPECT_EQ(p.moreBefore, at - before > 0) << c.prefix << " " << count;
            EXPECT_EQ(p.moreAfter, at - before + count < order.size()) << c.prefix << " " << count;
        }
    }
    // A prefix that no stored text can begin with, and an empty one.
    const auto none = m_store->findPatients(QStringLiteral("A") + QChar(0), {});
    ASSERT_TRUE(none);
    EXPECT_EQ(none.value().match, -1);
    const auto first = m_store->findPatients(QString(), PageRequest{std::nullopt, true, false, 3});
    ASSERT_TRUE(first);
    EXPECT_EQ(first.value().match, 0);
    EXPECT_EQ(names(first.value().rows), order.mid(0, 3));
}

TEST_P(ClinicStoreTest, PatientPagesRunThroughEqualAndMissingNamesInTableOrder)
{
    // From any row, scrolling either way in pages of two meets every row once, in the table's order.
    addPatients({"Bia", "", "Ana", "Bia", "", "Caio", "Bia"});
    const std::vector<PatientRow> all = allPatients();
    ASSERT_EQ(all.size(), 7u);
    for (std::size_t start = 0; start < all.size(); ++start) {
        std::vector<PatientRow> run = {all[start]};
        for (bool more = true; more;) {
            const auto page = m_store->findPatients(QString(), PageRequest{run.front().key, false, false, 2});
            ASSERT_TRUE(page) << storageMessage(page).toStdString();
            run.insert(run.begin(), page.value().rows.begin(), page.value().rows.end());
            more = page.value().moreBefore;
        }
        for (bool more = true; more;) {
            const auto page = m_store->findPatients(QString(), PageRequest{run.back().key, true, false, 2});
            ASSERT_TRUE(page) << storageMessage(page).toStdString();
            run.insert(run.end(), page.value().rows.begin(), page.value().rows.end());
            more = page.value().moreAfter;
        }
        ASSERT_EQ(run.size(), all.size()) << start;
        for (std::size_t i = 0; i < all.size(); ++i)
            EXPECT_EQ(run[i].id, all[i].id) << start << " " << i;
    }
    // An inclusive page starts at its row.
    const auto from = m_store->findPatients(QString(), PageRequest{all[3].key, true, true, 2});
    ASSERT_TRUE(from);
    ASSERT_EQ(from.value().rows.size(), 2u);
    EXPECT_EQ(from.value().rows[0].id, all[3].id);
}

TEST_P(ClinicStoreTest, ExactSearchesCountCaseAndTrailingBlanks)
{
    const std::vector<qint64> keys = addPatients({"Maria Silva", "Ana ", "Maria Silva", "maria silva"});
    const struct
    {
        QString value;
        std::vector<qint64> found;
    } cases[] = {
        {"Maria Silva", {keys[0], keys[2]}},
        {"maria silva", {keys[3]}},
        {"MARIA SILVA", {}},
        {"Maria Silva ", {}},
        {"Maria", {}},
        {"Maria%", {}},
        {"Maria Silv_", {}},
        {"Ana", {}},
        {"Ana ", {keys[1]}},
        {"", {}},
        {"x' OR '1'='1", {}},
        {QString(51, QLatin1Char('M')), {}},
        {QStringLiteral("Ana ") + QChar(0), {}},
    };
    for (const auto& c : cases) {
        const auto named = m_store->patientsNamed(c.value);
        ASSERT_TRUE(named) << storageMessage(named).toStdString();
        std::vector<qint64> ids;
        for (const domain::PatientId id : named.value())
            ids.push_back(id.value);
        EXPECT_EQ(ids, c.found) << c.value.toStdString();
        const auto first = m_store->firstPatientNamed(c.value);
        ASSERT_TRUE(first) << storageMessage(first).toStdString();
        ASSERT_EQ(first.value().has_value(), !c.found.empty()) << c.value.toStdString();
        if (first.value()) {
            EXPECT_EQ(first.value()->id.value, c.found.front()) << c.value.toStdString();
        }
    }
    const auto missing = m_store->loadPatient(domain::PatientId{keys.back() + 100});
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing.value().has_value());
}

TEST_P(ClinicStoreTest, ExamsOfAPatientInNumberOrderAndFoundByNumber)
{
    const std::vector<qint64> p = addPatients({"A", "B"});
    const qint64 second = addExam(p[0], QStringLiteral("202400002"));
    const qint64 first = addExam(p[0], QStringLiteral("202400001"));
    const qint64 unnumbered = addExam(p[0], QString());
    const qint64 other = addExam(p[1], QStringLiteral("202400003"));
    // The exam without a number where the engine puts nulls.
    std::vector<qint64> order = {first, second};
    order.insert(nullsFirst() ? order.begin() : order.end(), unnumbered);

    const auto exams = m_store->examsOf(domain::PatientId{p[0]}, {});
    ASSERT_TRUE(exams) << storageMessage(exams).toStdString();
    std::vector<qint64> ids;
    for (const ExamRow& e : exams.value().rows)
        ids.push_back(e.id.value);
    EXPECT_EQ(ids, order);
    EXPECT_FALSE(exams.value().moreAfter);
    EXPECT_EQ(exams.value().rows.at(nullsFirst() ? 1 : 0).number, QStringLiteral("202400001"));
    EXPECT_EQ(exams.value().rows.at(0).collectionDate, QDate(2024, 3, 5));

    // One at a time forward, then back from the last.
    ids.clear();
    std::optional<RowKey> at;
    for (bool more = true; more;) {
        const auto page = m_store->examsOf(domain::PatientId{p[0]}, PageRequest{at, true, false, 1});
        ASSERT_TRUE(page);
        for (const ExamRow& e : page.value().rows) {
            ids.push_back(e.id.value);
            at = e.key;
        }
        more = !page.value().rows.empty();
    }
    EXPECT_EQ(ids, order);
    const auto back = m_store->examsOf(domain::PatientId{p[0]}, PageRequest{at, false, false, 5});
    ASSERT_TRUE(back);
    ASSERT_EQ(back.value().rows.size(), 2u);
    EXPECT_EQ(back.value().rows[0].id.value, order[0]);
    EXPECT_EQ(back.value().rows[1].id.value, order[1]);

    const struct
    {
        qint64 patient;
        QString number;
        qint64 found; // -1: none
    } cases[] = {
        {p[0], QStringLiteral("202400001"), first},
        {p[0], QStringLiteral("202400002"), second},
        {p[0], QString(), unnumbered},
        {p[0], QStringLiteral("202400003"), -1},
        {p[1], QStringLiteral("202400003"), other},
        {p[1], QString(), -1},
        {p[0], QStringLiteral("202400001 "), -1},
        {p[0], QString(21, QLatin1Char('2')), -1},
        {p[0], QStringLiteral("2024%"), -1},
    };
    for (const auto& c : cases) {
        const auto found = m_store->findExam(domain::PatientId{c.patient}, c.number);
        ASSERT_TRUE(found) << storageMessage(found).toStdString();
        EXPECT_EQ(found.value() ? found.value()->id.value : -1, c.found) << c.number.toStdString();
    }
    EXPECT_EQ(m_store->examCount(domain::PatientId{p[0]}).value(), 3);
    EXPECT_EQ(m_store->examCount(domain::PatientId{p[1]}).value(), 1);
    const auto none = m_store->examsOf(domain::PatientId{p[1] + 100}, {});
    ASSERT_TRUE(none);
    EXPECT_TRUE(none.value().rows.empty());
}

// The exam and patient the store loads are what the exam store restores into the open exam today,
// whatever the row holds.
class ClinicStoreLoadTest : public ClinicStoreTest
{
protected:
    void fileExam(const QString& number)
    {
        ExamStore store(*m_module, m_exam, m_measurement, m_samples, m_texts, m_messages);
        store.setClock([] { return kNow; });
        m_exam.Nome = QStringLiteral("Maria Silva");
        m_exam.Endereco = QStringLiteral(" Rua das Flores, 10");
        m_exam.CPF = QStringLiteral("123.456.789-09");
        m_exam.Nascimento = QStringLiteral("01/02/1960");
        m_exam.Sexo = QStringLiteral("Fem.");
        m_exam.Exame = number;
        m_exam.DataColeta = QStringLiteral("04/03/2024");
        m_exam.HoraColeta = QStringLiteral("09:15:42");
        m_exam.CarimboColeta = m_exam.HoraColeta;
        m_exam.NomeColeta = QStringLiteral("Técnica Joana");
        m_exam.Ganho = 1;
        m_exam.Filtro = 2;
        store.showExamData();
        m_texts.Edit03 = QStringLiteral("64");
        m_texts.Edit06 = QStringLiteral("70");
        m_texts.Edit07 = QStringLiteral("165");
        m_texts.Memo1 = QStringLiteral("  Dor torácica  ");
        m_texts.Memo2 = QStringLiteral("Ritmo sinusal, sem alterações.");
        for (int i = 0; i < kIntervalCount; ++i)
            m_measurement.intervals[std::size_t(i)] = QStringLiteral("0.%1s").arg(100 + i);
        for (int k = 0; k < kLeadCount; ++k)
            m_measurement.st[std::size_t(k)] = QStringLiteral("+ 0.%1").arg(k, 2, 10, QLatin1Char('0'));
        for (const PointTable::Row r : {PointTable::X, PointTable::Y})
            for (int s = 0; s < PointTable::kSlots; ++s)
                m_measurement.points.v[r][std::size_t(s)] = 1000 + r * 100 + s;
        m_samples.resetForAcquisition();
        for (int i = 0; i < 500; ++i)
            m_samples.storeHistory(std::uint8_t(i * 7));
        const FilingResult filed = store.importExam();
        ASSERT_TRUE(filed && filed.value() == ExamFiling::Stored) << storageMessage(filed).toStdString();
    }

    ExamData m_exam;
    MeasurementSet m_measurement;
    LeadSamples m_samples;
    ExamWindowTexts m_texts;
    FakeMessageSink m_messages;
};

TEST_P(ClinicStoreLoadTest, LoadedExamIsTheExamRestoredToday)
{
    ASSERT_NO_FATAL_FAILURE(fileExam(QStringLiteral("202400001")));
    const SqlResult key = db().exec(QStringLiteral("SELECT \"Registro\", \"idPaciente\" FROM \"Paciente\""));
    ASSERT_TRUE(key.ok && key.rows.size() == 1);
    const domain::ExamId id{key.rows.first().value(0).toLongLong()};
    const domain::PatientId patient{key.rows.first().value(1).toLongLong()};
    // A name stored with blanks around it (by an earlier version).
    ASSERT_TRUE(
        db().exec(QStringLiteral("UPDATE \"Cadastro\" SET \"Nome\" = ?"), {QStringLiteral(" Maria Silva ")})
            .ok);

    // The row as filed, then with what older rows and other workstations leave in it.
    const struct
    {
        const char* column;
        QVariant value;
    } changes[] = {
        {nullptr, {}},
        {"Peso", QStringLiteral("0")},
        {"HoraColeta", QVariant(QMetaType(QMetaType::QString))},
        {"Laudo", QVariant(QMetaType(QMetaType::QString))},
        {"QTc", QStringLiteral("  abc ")},
        {"STV1", QVariant(QMetaType(QMetaType::QString))},
        {"Ganho", QVariant(QMetaType(QMetaType::LongLong))},
        {"Curva", QVariant(QByteArray("short"))},
    };
    for (const auto& c : changes) {
        if (c.column) {
            ASSERT_TRUE(db().exec(QStringLiteral("UPDATE \"Paciente\" SET %1 = ?")
                                      .arg(quotedName(QString::fromLatin1(c.column))),
                                  {c.value})
                            .ok)
                << db().lastError().toStdString();
        }
        const std::string what = c.column ? c.column : "as filed";
        ExamData record;
        MeasurementSet measurement;
        ExamWindowTexts texts;
        FakeMessageSink messages;
        std::optional<domain::Recording> restored;
        ExamStore today(*m_module, record, measurement, m_samples, texts, messages);
        today.setRecordingLoader([&](const std::optional<domain::Recording>& r) { restored = r; });
        ASSERT_EQ(today.findPatientById(patient.value).value(), patient.value);
        today.loadPatient();
        ASSERT_EQ(today.findExamByNumber(QStringLiteral("202400001")).value(), 202400001);
        ASSERT_TRUE(today.restoreExamRecord());
        domain::Exam expected = examFrom(record, measurement);

        const auto loaded = m_store->loadExam(id);
        ASSERT_TRUE(loaded) << storageMessage(loaded).toStdString();
        domain::Exam exam = loaded.value().exam;
        EXPECT_EQ(exam.id, id);
        EXPECT_EQ(exam.patient, patient) << what;
        const auto owner = m_store->loadPatient(exam.patient);
        ASSERT_TRUE(owner && owner.value()) << what;
        EXPECT_EQ(owner.value()->id, patient);
        // The patient as stored; the open exam keeps the name without its blanks.
        exam.patientData = *owner.value();
        EXPECT_EQ(exam.patientData.name, QStringLiteral(" Maria Silva "));
        EXPECT_EQ(record.Nome.text(), QStringLiteral("Maria Silva"));
        EXPECT_EQ(texts.txtNome, QStringLiteral(" Maria Silva"));
        exam.patientData.name = exam.patientData.name.trimmed();
        exam.patientData.id = {};
        exam.id = {};
        EXPECT_EQ(exam.patientData, expected.patientData) << what;
        EXPECT_EQ(exam.measurements, expected.measurements) << what;
        EXPECT_EQ(exam, expected) << what;
        EXPECT_EQ(loaded.value().recording, restored) << what;
        EXPECT_EQ(loaded.value().recording.has_value(), what != "Curva") << what;
    }
    const auto missing = m_store->loadExam(domain::ExamId{id.value + 100});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.reason(), StorageFailure::NoExam);
}

// An exam saved through the store comes back as it went, but for what the row takes from elsewhere:
// the moment of the report, and a report shorter than 11 characters, which is no report.
TEST_P(ClinicStoreTest, SavedExamLoadsBackAsItWent)
{
    FakeMessageSink dialogue;
    domain::Patient ana;
    ana.name = QStringLiteral("Ana");
    const auto patient = m_store->insertPatient(ana, dialogue);
    ASSERT_TRUE(patient) << storageMessage(patient).toStdString();

    domain::Exam exam;
    exam.patient = patient.value();
    const struct
    {
        domain::ExamFieldId field;
        const char* text;
    } fields[] = {
        {domain::ExamFieldId::Exame, "202400001"},
        {domain::ExamFieldId::Idade, "64"},
        {domain::ExamFieldId::Peso, "70"},
        {domain::ExamFieldId::Altura, "165"},
        {domain::ExamFieldId::Dados, "Dor torácica"},
        {domain::ExamFieldId::DataColeta, "04/03/2024"},
        {domain::ExamFieldId::HoraColeta, "09:15:42"},
        {domain::ExamFieldId::NomeColeta, "Joana"},
        {domain::ExamFieldId::Laudo, "Ritmo sinusal normal."},
        {domain::ExamFieldId::MedLaudo, "Dra. Lia"},
    };
    for (const auto& f : fields)
        format::setFieldText(exam, f.field, QString::fromUtf8(f.text));
    exam.gain = 1;
    exam.filter = 2;
    for (int i = 0; i < domain::kIntervalCount; ++i)
        exam.measurements.intervals[i] =
            format::result(domain::Interval(i), QStringLiteral("0.%1s").arg(100 + i));
    for (int k = 0; k < kLeadCount; ++k)
        exam.measurements.st[k] = format::level(QStringLiteral("+ 0.%1").arg(k, 2, 10, QLatin1Char('0')));
    for (int slot : kStoredPointSlots)
        exam.measurements.points.v[PointTable::X][std::size_t(slot)] = 100 + slot;
    domain::Recording recording;
    for (int i = 0; i < 300; ++i)
        recording.bytes.append(char(i * 3));
    const QByteArray picture = CurveImage::fromRecording(recording, false);

    for (const bool withReport : {true, false}) {
        if (!withReport)
            format::setFieldText(exam, domain::ExamFieldId::Laudo, QStringLiteral("Sem laudo."));
        const FilingRequest request{exam,    QStringLiteral("202400001"), patient.value(),
                                    picture, QStringLiteral("09:15:42"),  QStringLiteral("Dr. Revisor"),
                                    kNow};
        const auto saved = m_store->saveExam(request, dialogue);
        ASSERT_TRUE(saved) << storageMessage(saved).toStdString();
        EXPECT_EQ(saved.value().filing, ExamFiling::Stored);
        // The second save writes over the first, after the question.
        EXPECT_EQ(dialogue.questions.size(), withReport ? 0 : 1);

        const auto loaded = m_store->loadExam(saved.value().exam);
        ASSERT_TRUE(loaded) << storageMessage(loaded).toStdString();
        domain::Exam expected = exam;
        expected.id = saved.value().exam;
        format::setFieldText(expected, domain::ExamFieldId::IMC,
                             format::fieldText(loaded.value().exam, domain::ExamFieldId::IMC));
        if (withReport) {
            format::setFieldText(expected, domain::ExamFieldId::DataLaudo, QStringLiteral("05/03/2024"));
            format::setFieldText(expected, domain::ExamFieldId::HoraLaudo, QStringLiteral("10:20:30"));
        } else {
            expected.report = domain::Report();
        }
        EXPECT_EQ(loaded.value().exam, expected) << withReport;
        EXPECT_EQ(loaded.value().recording, CurveImage::toRecording(picture));
    }
    const SqlResult rows =
        db().exec(QStringLiteral("SELECT \"UsuarioModificacao\", \"DataModificacao\" FROM \"Paciente\""));
    ASSERT_TRUE(rows.ok);
    ASSERT_EQ(rows.rows.size(), 1);
    EXPECT_EQ(rows.rows.first().value(0).toString(), QStringLiteral("Dr. Revisor"));
    EXPECT_EQ(rows.rows.first().value(1).toString().left(10), QStringLiteral("2024-03-05"));
}

TEST_P(ClinicStoreTest, APatientIsDeletedOnlyWithoutExamsAndAnExamAlone)
{
    const std::vector<qint64> p = addPatients({"Maria", "Joana"});
    const qint64 exam = addExam(p[0], QStringLiteral("202400001"));
    const domain::PatientId maria{p[0]};

    const auto kept = m_store->deletePatient(maria);
    ASSERT_TRUE(kept) << storageMessage(kept).toStdString();
    EXPECT_EQ(kept.value(), PatientDeletion::HasExams);
    EXPECT_EQ(count("Cadastro"), 2);

    // A failing statement deletes nothing and says why; the lock is left for the next one.
    const struct
    {
        const char* failOn;
        std::function<bool()> run;
    } failures[] = {
        {"DELETE", [&] { return bool(m_store->deleteExam(domain::ExamId{exam})); }},
        {"SELECT", [&] { return bool(m_store->deletePatient(domain::PatientId{p[1]})); }},
        {"DELETE", [&] { return bool(m_store->deletePatient(domain::PatientId{p[1]})); }},
        {"COMMIT", [&] { return bool(m_store->deletePatient(domain::PatientId{p[1]})); }},
    };
    for (const auto& f : failures) {
        m_failing->failOn = QString::fromLatin1(f.failOn);
        EXPECT_FALSE(f.run()) << f.failOn;
        m_failing->failOn.clear();
        EXPECT_EQ(count("Cadastro"), 2) << f.failOn;
        EXPECT_EQ(count("Paciente"), 1) << f.failOn;
    }

    ASSERT_TRUE(m_store->deleteExam(domain::ExamId{exam}));
    EXPECT_EQ(count("Paciente"), 0);
    const auto deleted = m_store->deletePatient(maria);
    ASSERT_TRUE(deleted) << storageMessage(deleted).toStdString();
    EXPECT_EQ(deleted.value(), PatientDeletion::Deleted);
    EXPECT_EQ(count("Cadastro"), 1);
    // Rows deleted meanwhile (by another workstation) are no failure.
    EXPECT_TRUE(m_store->deleteExam(domain::ExamId{exam}));
    const auto again = m_store->deletePatient(maria);
    ASSERT_TRUE(again);
    EXPECT_EQ(again.value(), PatientDeletion::Deleted);
    EXPECT_EQ(count("Cadastro"), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, ClinicStoreTest, testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         engineName);
INSTANTIATE_TEST_SUITE_P(Engines, ClinicStoreLoadTest,
                         testing::Values(TestEngine::Sqlite, TestEngine::Postgres), engineName);

} // namespace
} // namespace quorvex
