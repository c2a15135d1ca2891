/*
 * Exercises ExamStore, which files an open exam (patient fields, measures, report and recorded
 * curve) into the patient and exam tables and restores it into the open exam and the window texts.
 * Each suite test runs once per database engine. The fixture builds one store over a data module
 * and shared objects that the store reads and writes in place: ExamData, MeasurementSet,
 * LeadSamples, ExamWindowTexts and a fake sink that records messages, questions and notices. A
 * typical test files an exam with importExam or saveExamRecord and checks the row with raw SQL. It
 * then clears the shared objects, makes a patient and exam current with findPatientByName or
 * findPatientById and findExamByNumber, and calls restoreExamRecord, which reads whatever rows
 * those searches left current. Extra modules and threads play other workstations that contend for
 * the filing lock, and the free CurveImage tests check the picture a recording is stored as.
 */
#include "capture/leadsamples.h"
#include "databasefixture.h"
#include "fakes/fakemessagesink.h"
#include "measurement/measurementset.h"
#include "storage/curveimage.h"
#include "storage/examdata.h"
#include "storage/examfield.h"
#include "storage/examfile.h"
#include "storage/examstore.h"
#include "storage/examwindowtexts.h"
#include "support/examfilesamples.h"

#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

namespace quorvex {
namespace {

// The moment the store's pinned clock returns, so every stamp it writes (report and modification
// date and time, the date shown when no birth date is stored) can be compared with literals.
// text() shows its time as 10:20 and timeWithSeconds() as 10:20:30.
const QDateTime kNow(QDate(2024, 3, 5), QTime(10, 20, 30));

// A result that succeeded but came out ResaveDeclined or AlreadyReported gives false here, so the
// tests can tell a real write from an outcome that wrote nothing.
bool isStored(const FilingResult& filed)
{
    return filed && filed.value() == ExamFiling::Stored;
}

// Everything an exam operation reads and writes, around one database.
class ExamStoreTest : public DatabaseFixture
{
protected:
    void SetUp() override
    {
        DatabaseFixture::SetUp();
        // The fixture can skip an engine that is not available. Returning here keeps a skipped or
        // already failed setup from opening a module or building a store.
        if (IsSkipped() || HasFatalFailure())
            return;
        // openModule also hands back the FailingDatabase under the module, which the tests arm
        // through failOn to make one chosen statement fail.
        m_module = openModule(&m_failing);
        ASSERT_TRUE(m_module);
        // The store works on the fixture's members in place. Tests reset them by assignment, as in
        // m_exam = ExamData(), and the same store then sees the new values, so no test has to
        // build a second store over the fixture's module.
        m_store =
            std::make_unique<ExamStore>(*m_module, m_exam, m_measurement, m_samples, m_texts, m_messages);
        // Pinned so that every stamp written during a test is the same known moment, whatever the
        // real time.
        m_store->setClock([] { return kNow; });
        // The store hands a restored recording, or an empty optional, to this hook, and here it
        // goes into m_samples. The restore tests then read the history ring and the lead samples
        // to see what was loaded.
        m_store->setRecordingLoader(
            [this](const std::optional<domain::Recording>& r) { loadRestoredRecording(m_samples, r); });
    }

    // An exam of patient `name` as it stands after recording and measuring.
    void prepareExam(const QString& name, const QString& number, int seed = 1)
    {
        // Every field an exam file carries is filled in. HoraColeta keeps its seconds and
        // CarimboColeta copies it, because an exam whose collection stamp is like "abc" is refused
        // as having no ECG.
        m_exam.Nome = name;
        m_exam.Endereco = QStringLiteral("Rua das Flores, 10");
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
        // showExamData runs before the window texts below are set, so the values the test chooses
        // are the ones in place when the store saves.
        m_store->showExamData();
        // The window carries the exam number and the measures a save reads. Edit06 is read back as
        // the weight Peso (70) and Edit07 is the height behind the body-mass index (165). The
        // padded Memo1 and Edit17 show trimming: restore brings them back without their spaces.
        m_texts.Edit02 = number;
        m_texts.Edit03 = QStringLiteral("64");
        m_texts.Edit06 = QStringLiteral("70");
        m_texts.Edit07 = QStringLiteral("165");
        m_texts.Edit09 = QStringLiteral("120");
        m_texts.Edit10 = QStringLiteral("80");
        m_texts.Edit04 = QStringLiteral("190");
        m_texts.Memo1 = QStringLiteral("  Dor torácica  ");
        m_texts.Edit17 = QStringLiteral(" AAS ");
        // The report is left empty, so a plain filing writes no report and no signer columns.
        // Tests that need a report set Memo2 after calling this.
        m_texts.Memo2.clear();
        // Interval i gets " (100 + i) ms" with a leading space; for example, index 4 gets " 104
        // ms", and restore gives it back trimmed as "104 ms".
        for (int i = 0; i < kIntervalCount; ++i)
            m_measurement.intervals[std::size_t(i)] = QStringLiteral(" %1 ms").arg(100 + i);
        // Each lead's ST text is "+0." followed by the lead index in two digits: lead 4 gives
        // "+0.04" and lead 11 gives "+0.11", so every lead's value is distinct.
        for (int k = 0; k < kLeadCount; ++k)
            m_measurement.st[std::size_t(k)] = QStringLiteral("+0.%1").arg(k, 2, 10, QLatin1Char('0'));
        // Cleared first, so slots with no name keep their default and only the named ones carry
        // test values.
        m_measurement.points.clear();
        // A named slot gets seed * 1000 + row * 100 + slot - 40. With seed 3, row index 1 and slot
        // 2 that is 3000 + 100 + 2 - 40 = 3062, so exams prepared with different seeds have
        // different points.
        for (const PointTable::Row r : {PointTable::X, PointTable::Y})
            for (int s = 0; s < PointTable::kSlots; ++s)
                if (*PointTable::slotName(r, s))
                    m_measurement.points.v[r][std::size_t(s)] = seed * 1000 + r * 100 + s - 40;
        // Starts a fresh history ring. The CurveImage test below shows this leaves the write
        // position at 1.
        m_samples.resetForAcquisition();
        // Byte i is seed + i * 7, cut to eight bits; with seed 1 and i = 40 that is 281, stored as
        // 25. A different seed gives a different curve, so the tests can tell whether a re-save
        // replaced the stored Curva.
        for (int i = 0; i < 500; ++i)
            m_samples.storeHistory(std::uint8_t(seed + i * 7));
    }

    // Reads one column of the exam row with the given number straight from the database, past the
    // store and its tables. "Paciente" holds one row per exam (Exame, Peso, Curva, idPaciente) and
    // "Cadastro" one row per patient, as the counts throughout show.
    QVariant stored(const QString& column, const QString& exame)
    {
        const SqlResult r = m_module->database().exec(
            QStringLiteral("SELECT %1 FROM \"Paciente\" WHERE \"Exame\" = ?").arg(quotedName(column)),
            {exame});
        // A failed query, a missing row and an SQL NULL all come back as a null QVariant. The
        // report tests use isNull() on this to see that no report column was written.
        return r.ok && !r.rows.isEmpty() ? r.rows.first().value(0) : QVariant();
    }
    // The patient an exam row names.
    qint64 storedPatientOf(const QString& exame)
    {
        // An exam row that is missing gives a null QVariant, whose toLongLong() is 0.
        return stored(QStringLiteral("idPaciente"), exame).toLongLong();
    }
    qint64 count(const char* table)
    {
        const SqlResult r = m_module->database().exec(
            QStringLiteral("SELECT count(*) FROM \"%1\"").arg(QLatin1String(table)));
        // A failed count gives -1, which no expected count equals, so a broken query fails the
        // check instead of passing as zero.
        return r.ok ? r.rows.first().value(0).toLongLong() : -1;
    }
    // Files a new exam through the import path, as an exam file would.
    void fileNewExam(const QString& name, const QString& number, int seed = 1)
    {
        // The import path is used because it files a new patient and exam without the re-save
        // question that saveExamRecord asks for an existing exam.
        prepareExam(name, number, seed);
        const FilingResult r = m_store->importExam();
        // A failed assert here ends only this helper, and gtest still marks the test as failed.
        ASSERT_TRUE(isStored(r)) << storageMessage(r).toStdString();
        ASSERT_FALSE(m_exam.SaveAborted);
        // Clearing the sink lets each test's later checks see only the messages and questions of
        // the step under test.
        m_messages.shown.clear();
        m_messages.questions.clear();
    }

    std::unique_ptr<DataModule> m_module;
    // Set by openModule in SetUp. Tests set failOn to a piece of SQL text, such as "COMMIT" or
    // "SELECT", so the statement containing it fails with a detail starting "falha provocada".
    // They set it again before each failure they want, and an import run right after a failure
    // succeeds without resetting it.
    FailingDatabase* m_failing = nullptr;
    ExamData m_exam;
    MeasurementSet m_measurement;
    LeadSamples m_samples;
    ExamWindowTexts m_texts;
    FakeMessageSink m_messages;
    std::unique_ptr<ExamStore> m_store;
};

TEST_P(ExamStoreTest, StoredExamComesBackUnchanged)
{
    fileNewExam(QStringLiteral("Maria Silva"), QStringLiteral("202400001"), 3);
    const MeasurementSet before = m_measurement;
    // The ring was filled from position 1 to 500, with the byte at index 0 ahead of them. The
    // picture therefore carries bytes 0 to 500, and restoring should put those same 501 bytes back
    // at the start of the history.
    std::vector<std::uint8_t> history(m_samples.history(), m_samples.history() + 501);
    EXPECT_EQ(stored(QStringLiteral("STaVF"), QStringLiteral("202400001")).toString(),
              QStringLiteral("+0.04")); // aVL
    EXPECT_EQ(stored(QStringLiteral("STaVL"), QStringLiteral("202400001")).toString(),
              QStringLiteral("+0.05")); // aVF
    // The curve is stored as a whole picture of kFileSize bytes, whatever the length of the
    // recording.
    EXPECT_EQ(stored(QStringLiteral("Curva"), QStringLiteral("202400001")).toByteArray().size(),
              CurveImage::kFileSize);
    // Dados holds Memo1 trimmed: "  Dor torácica  " goes in and "Dor torácica" is stored.
    EXPECT_EQ(stored(QStringLiteral("Dados"), QStringLiteral("202400001")).toString(),
              QStringLiteral("Dor torácica"));

    // Everything the store fills on restore is emptied, except the name the patient search needs,
    // so each value checked below must have come from the database.
    m_measurement = MeasurementSet();
    m_exam = ExamData();
    m_exam.Nome = QStringLiteral("Maria Silva");
    m_texts = ExamWindowTexts();
    m_samples.resetForNewExam();
    // Restore reads from the current patient and exam rows, so both searches come first.
    // findExamByNumber returns the number as an integer, 202400001 here.
    ASSERT_GE(m_store->findPatientByName().value(), 0);
    ASSERT_EQ(m_store->findExamByNumber(QStringLiteral("202400001")).value(), 202400001);
    int afterRestore = 0;
    // Counts the callback so the test can check that one restore runs it exactly once.
    m_store->setAfterRestore([&] { ++afterRestore; });
    ASSERT_TRUE(m_store->restoreExamRecord());

    EXPECT_EQ(afterRestore, 1);
    EXPECT_TRUE(m_messages.shown.isEmpty()) << m_messages.shown.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(m_measurement.points, before.points); // every slot, PontoY0..PontoY8 included
    for (int k = 0; k < kLeadCount; ++k)
        EXPECT_EQ(m_measurement.st[std::size_t(k)], before.st[std::size_t(k)].trimmed()) << k;
    // Cell [4][4] of the value table shows lead 4's ST, which prepareExam wrote as "+0.04".
    EXPECT_EQ(m_exam.TabelaValores[4][4].text(), QStringLiteral("+0.04"));
    EXPECT_EQ(m_measurement.intervals[Interval::QTc], QStringLiteral("104 ms"));
    // Cell [5][11] shows the interval that prepareExam wrote as " 109 ms" (index 9), trimmed.
    EXPECT_EQ(m_exam.TabelaValores[5][11].text(), QStringLiteral("109 ms"));
    EXPECT_EQ(m_texts.Edit02, QStringLiteral("202400001"));
    EXPECT_EQ(m_texts.Edit07, QStringLiteral("165"));
    EXPECT_EQ(m_texts.Memo1, QStringLiteral("Dor torácica"));
    EXPECT_EQ(m_exam.Medicamentos.text(), QStringLiteral("AAS"));
    EXPECT_EQ(m_exam.DataColeta.text(), QStringLiteral("04/03/2024"));
    // The time keeps its seconds: the report and the exports print the time it was recorded.
    EXPECT_EQ(m_exam.HoraColeta.text(), QStringLiteral("09:15:42"));
    EXPECT_EQ(m_exam.CarimboColeta, QStringLiteral("09:15:42"));
    // The body-mass index, which no column keeps, from the weight and height (70 kg, 165 cm).
    EXPECT_EQ(m_exam.IMC.text(), QStringLiteral(" 25"));
    // 70 / (1.65 * 1.65) is about 25.7, which is shown as " 25": the index is cut, not rounded,
    // and has a leading space. Edit19 shows the same text.
    EXPECT_EQ(m_texts.Edit19, QStringLiteral(" 25"));
    EXPECT_EQ(m_exam.NomeColeta.text(), QStringLiteral("Técnica Joana"));
    EXPECT_EQ(m_exam.Ganho, 1);
    EXPECT_EQ(m_exam.Filtro, 2);
    // A restore sets this flag so the window clears its report phrase check boxes.
    EXPECT_TRUE(m_texts.uncheckReportPhrases);
    EXPECT_EQ(m_texts.patientMenuCaption, QStringLiteral("    Paciente  :  Maria Silva"));
    // A restored picture gives a recording of kPixelBytes - 1 bytes (39999 in the CurveImage
    // test), so the write position stops there, the oldest byte is at 0 and the ring has not
    // wrapped.
    EXPECT_EQ(m_samples.historyWrite(), CurveImage::kPixelBytes - 1);
    EXPECT_EQ(m_samples.historyOldest(), 0);
    EXPECT_FALSE(m_samples.historyWrapped());
    EXPECT_TRUE(std::equal(history.begin(), history.end(), m_samples.history()));
}

// Every stored field, as long as the open exam holds it, comes back from the exam and patient
// rows into the open exam and the windows as it went in.
TEST_P(ExamStoreTest, EveryStoredFieldAtFullLengthComesBack)
{
    // Each field that can be set gets a text as long as its capacity. Dates and times get valid
    // fixed values, and every other field gets capacity copies of its own letter, from 'A' on, one
    // letter per field, so a value read back into the wrong field or cut short is caught.
    ExamData full;
    char16_t letter = u'A';
    for (const ExamField& f : ExamField::all()) {
        if (!f.setText)
            continue;
        f.setText(full, f.kind == ColumnKind::Date   ? QStringLiteral("04/03/2024")
                        : f.kind == ColumnKind::Time ? QStringLiteral("09:15:42")
                                                     : QString(f.capacity, QChar(letter++)));
    }
    // Gain, filter and stamp have no text setter, so they are set by hand; the stamp copies the
    // time so the exam is not refused as lacking an ECG.
    full.Ganho = 3;
    full.Filtro = 4;
    full.CarimboColeta = full.HoraColeta;
    m_exam = full;
    m_store->showExamData();
    m_samples.resetForAcquisition();
    for (int i = 0; i < 100; ++i)
        m_samples.storeHistory(std::uint8_t(i));
    // Filed through import, so the report keeps the date and time carried in the exam, as the
    // comment in the check loop notes.
    const FilingResult filed = m_store->importExam();
    ASSERT_TRUE(isStored(filed)) << storageMessage(filed).toStdString();

    m_exam = ExamData();
    m_texts = ExamWindowTexts();
    m_exam.Nome = full.Nome;
    ASSERT_GE(m_store->findPatientByName().value(), 0);
    // loadPatient copies the found patient's row into the window texts, which the controlText
    // checks below compare.
    m_store->loadPatient();
    ASSERT_GE(m_store->findExamByNumber(full.Exame).value(), 0);
    ASSERT_TRUE(m_store->restoreExamRecord());
    for (const ExamField& f : ExamField::all()) {
        // Fields that no table stores are skipped; they have nothing to come back from.
        if (f.table == ExamTable::None)
            continue;
        // Byte fields such as gain and filter are compared as values, not as text.
        if (f.byte) {
            EXPECT_EQ(m_exam.*f.byte, full.*f.byte) << f.name;
            continue;
        }
        // Filed from an exam file, the report keeps its date and time, the times their seconds.
        const QString expected = f.text(full);
        EXPECT_EQ(f.text(m_exam), expected) << f.name;
        // A field shown in a window control must also come back into that control's text.
        if (f.controlText) {
            EXPECT_EQ(m_texts.*f.controlText, expected) << f.control;
        }
    }
}

TEST_P(ExamStoreTest, ReportOfElevenCharactersIsStoredAndOfTenIsNot)
{
    // A report of ten characters is not stored, and neither is any of its signer or stamp columns;
    // one of eleven stores all seven.
    const struct
    {
        const char* exame;
        const char* memo;
        bool stored;
    } cases[] = {{"202400010", "0123456789", false}, {"202400011", "0123456789A", true}};
    // The first filing creates the patient, so each case below saves a new exam for a patient who
    // already exists.
    fileNewExam(QStringLiteral("Ana"), QStringLiteral("202400001"));
    for (const auto& c : cases) {
        prepareExam(QStringLiteral("Ana"), QString::fromLatin1(c.exame));
        m_texts.Memo2 = QString::fromLatin1(c.memo);
        m_texts.txtMedico = QStringLiteral("Dr. Paulo");
        m_texts.txtCRMSolicit = QStringLiteral("123");
        m_texts.txtMedLaudo = QStringLiteral("Dra. Lia");
        m_texts.txtCRM = QStringLiteral("456");
        ASSERT_TRUE(isStored(m_store->saveExamRecord()));
        ASSERT_FALSE(m_exam.SaveAborted);
        const QString exame = QString::fromLatin1(c.exame);
        for (const char* f : {"Laudo", "MedSol", "CRMSol", "MedLaudo", "CRMLaudo", "DataLaudo", "HoraLaudo"})
            EXPECT_EQ(stored(QString::fromLatin1(f), exame).isNull(), !c.stored) << c.memo << " " << f;
        if (c.stored) {
            ASSERT_EQ(m_store->findExamByNumber(exame).value(), exame.toInt());
            // DataLaudo and HoraLaudo come from the pinned clock. text() gives the time without
            // seconds, "10:20".
            EXPECT_EQ(m_module->TExames().text(QStringLiteral("DataLaudo")), QStringLiteral("05/03/2024"));
            EXPECT_EQ(m_module->TExames().text(QStringLiteral("HoraLaudo")), QStringLiteral("10:20"));
            EXPECT_EQ(m_module->TExames().text(QStringLiteral("MedLaudo")), QStringLiteral("Dra. Lia"));
        }
    }
}

// An exam filed from an exam file keeps the moment its report was written; a save of the report
// afterwards is stamped with the moment of the save.
TEST_P(ExamStoreTest, FilingAnExamFileKeepsTheTimeOfItsReport)
{
    prepareExam(QStringLiteral("Ana"), QStringLiteral("202400001"));
    // The report and its date and time are set as read from an exam file; an import must keep them
    // instead of stamping the clock's moment.
    m_texts.Memo2 = QStringLiteral("Ritmo sinusal normal.");
    m_exam.DataLaudo = QStringLiteral("01/03/2024");
    m_exam.HoraLaudo = QStringLiteral("18:06:12");
    ASSERT_TRUE(isStored(m_store->importExam()));
    DataTable& e = m_module->TExames();
    ASSERT_EQ(m_store->findExamByNumber(QStringLiteral("202400001")).value(), 202400001);
    EXPECT_EQ(e.text(QStringLiteral("DataLaudo")), QStringLiteral("01/03/2024"));
    // timeWithSeconds shows that the stored times keep their seconds, unlike text().
    EXPECT_EQ(e.timeWithSeconds(QStringLiteral("HoraLaudo")), QStringLiteral("18:06:12"));
    EXPECT_EQ(e.timeWithSeconds(QStringLiteral("HoraColeta")), QStringLiteral("09:15:42"));

    // Answering yes to the re-save question lets saveExamRecord write over the row, and that save
    // stamps the clock's moment, down to its seconds 10:20:30.
    m_messages.answers = {true};
    ASSERT_TRUE(isStored(m_store->saveExamRecord()));
    ASSERT_EQ(m_store->findExamByNumber(QStringLiteral("202400001")).value(), 202400001);
    EXPECT_EQ(e.text(QStringLiteral("DataLaudo")), QStringLiteral("05/03/2024"));
    EXPECT_EQ(e.timeWithSeconds(QStringLiteral("HoraLaudo")), QStringLiteral("10:20:30"));
}

// A measure an earlier version stored as "0" (every measure not taken) comes back empty, in the
// open exam and the window; the body-mass index is empty without the height.
TEST_P(ExamStoreTest, AMeasureStoredAsZeroComesBackNotGiven)
{
    fileNewExam(QStringLiteral("Ana"), QStringLiteral("202400001"));
    // The update has no WHERE clause, so it rewrites every exam row; there is only one here. "  0"
    // shows that a zero with spaces also counts as not given, and NULL is included for contrast.
    ASSERT_TRUE(m_module->database()
                    .exec(QStringLiteral("UPDATE \"Paciente\" SET \"CT\" = '0', \"Trig\" = '  0', "
                                         "\"Altura\" = '0', \"Glic\" = NULL"))
                    .ok);
    m_exam = ExamData();
    m_texts = ExamWindowTexts();
    m_exam.Nome = QStringLiteral("Ana");
    ASSERT_GE(m_store->findPatientByName().value(), 0);
    ASSERT_EQ(m_store->findExamByNumber(QStringLiteral("202400001")).value(), 202400001);
    ASSERT_TRUE(m_store->restoreExamRecord());
    // Each of these must be empty. IMC and its window text are on the list because a zero height
    // leaves nothing to compute it from.
    for (const QString& notGiven :
         {m_exam.CT.text(), m_exam.Trig.text(), m_exam.Altura.text(), m_exam.Glic.text(), m_exam.IMC.text(),
          m_texts.Edit04, m_texts.Edit12, m_texts.Edit07, m_texts.Edit18, m_texts.Edit19})
        EXPECT_TRUE(notGiven.isEmpty()) << notGiven.toStdString();
    // Measures that were not zeroed come back, so only the zeroed ones are dropped.
    EXPECT_EQ(m_exam.Peso.text(), QStringLiteral("70"));
    EXPECT_EQ(m_exam.Sistolica.text(), QStringLiteral("120"));
}

TEST_P(ExamStoreTest, ResaveAsksFirstAndKeepsTheRowWhenDeclined)
{
    fileNewExam(QStringLiteral("Ana"), QStringLiteral("202400001"));
    // A new weight and user name make any write that gets through show up in Peso and
    // UsuarioModificacao.
    m_texts.Edit06 = QStringLiteral("99");
    m_texts.registryUserName = QStringLiteral("Dra. Lia");
    m_exam.DataColeta = QStringLiteral("x4/03/2024"); // not a date: the stored one stays

    // The sink answers no to the first question it is asked.
    m_messages.answers = {false};
    EXPECT_EQ(m_store->saveExamRecord().value(), ExamFiling::ResaveDeclined);
    EXPECT_TRUE(m_exam.SaveAborted);
    EXPECT_EQ(m_messages.questions,
              QStringList{QStringLiteral("Confirmação de Regravação: Exame já existe , regravar exame ?")});
    // The declined re-save wrote nothing, so the weight filed first is still there.
    EXPECT_EQ(stored(QStringLiteral("Peso"), QStringLiteral("202400001")).toString(), QStringLiteral("70"));

    // With yes, the same save writes over the existing row in place: the weight changes and no
    // second exam row appears.
    m_messages.answers = {true};
    EXPECT_TRUE(isStored(m_store->saveExamRecord()));
    EXPECT_FALSE(m_exam.SaveAborted);
    EXPECT_EQ(stored(QStringLiteral("Peso"), QStringLiteral("202400001")).toString(), QStringLiteral("99"));
    EXPECT_EQ(count("Paciente"), 1);
    DataTable& e = m_module->TExames();
    ASSERT_EQ(m_store->findExamByNumber(QStringLiteral("202400001")).value(), 202400001);
    // The stored collection date survives because the open exam's date was not a valid date.
    EXPECT_EQ(e.text(QStringLiteral("DataColeta")), QStringLiteral("04/03/2024"));
    // A re-save stamps the clock's date and time and the user from registryUserName as the row's
    // modification.
    EXPECT_EQ(e.text(QStringLiteral("DataModificacao")), QStringLiteral("05/03/2024"));
    EXPECT_EQ(e.text(QStringLiteral("HoraModificacao")), QStringLiteral("10:20"));
    EXPECT_EQ(e.text(QStringLiteral("UsuarioModificacao")), QStringLiteral("Dra. Lia"));
}

TEST_P(ExamStoreTest, ExamWithoutEcgIsNotStored)
{
    // The first exam makes the patient exist, so the refusal below concerns the exam alone.
    fileNewExam(QStringLiteral("Ana"), QStringLiteral("202400001"));
    prepareExam(QStringLiteral("Ana"), QStringLiteral("202400002"));
    // A stamp like "abc" makes the store treat the exam as having no ECG.
    m_exam.CarimboColeta = QStringLiteral("abc");
    const FilingResult r = m_store->saveExamRecord();
    EXPECT_EQ(r.reason(), StorageFailure::NoEcg);
    EXPECT_EQ(storageMessage(r), QStringLiteral("Exame não tem eletrocardiograma"));
    EXPECT_TRUE(m_exam.SaveAborted);
    // Still one exam row: nothing was written for the refused exam.
    EXPECT_EQ(count("Paciente"), 1);
}

TEST_P(ExamStoreTest, ImportFilesTheExamAsTheRegistryDoes)
{
    // Import creates the patient on the first filing and says "Novo paciente".
    prepareExam(QStringLiteral("João Souza"), QStringLiteral("202400001"));
    EXPECT_TRUE(isStored(m_store->importExam()));
    EXPECT_EQ(m_messages.shown, QStringList{QStringLiteral("Novo paciente")});
    EXPECT_EQ(count("Cadastro"), 1);
    EXPECT_EQ(count("Paciente"), 1);
    // Import sets m_exam.idPaciente to the patient it filed under, and the exam row names the same
    // key.
    EXPECT_EQ(stored(QStringLiteral("idPaciente"), QStringLiteral("202400001")).toInt(), m_exam.idPaciente);
    ASSERT_GE(m_store->findPatientByName().value(), 0);
    // loadPatient puts the stored address and birth date into the window texts sEdit1 and dtEdit.
    m_store->loadPatient();
    EXPECT_EQ(m_texts.sEdit1, QStringLiteral("Rua das Flores, 10"));
    EXPECT_EQ(m_texts.dtEdit, QStringLiteral("01/02/1960"));

    const struct
    {
        const char* exame;
        const char* laudo;
        QStringList messages;
        int questions;
        qint64 exams;
        ExamFiling outcome;
    } steps[] = {
        {"202400002",
         "",
         {QStringLiteral("Paciente já existe"), QStringLiteral("Novo exame")},
         0,
         2,
         ExamFiling::Stored},
        {"202400002",
         "curto",
         {QStringLiteral("Paciente já existe"), QStringLiteral("Exame já existe")},
         1,
         2,
         ExamFiling::Stored},
        {"202400002",
         "Ritmo sinusal normal.",
         {QStringLiteral("Paciente já existe"), QStringLiteral("Exame já existe")},
         1,
         2,
         ExamFiling::Stored},
        {"202400002",
         "Outro laudo qualquer.",
         {QStringLiteral("Paciente já existe"), QStringLiteral("Exame já existe"),
          QStringLiteral("Já foi Laudado")},
         0,
         2,
         ExamFiling::AlreadyReported},
    };
    // All steps import the same exam number. The first files it as new. "curto" has five
    // characters, under the eleven a stored report needs, so it keeps no report and the next step
    // still asks the re-save question. The third stores "Ritmo sinusal normal.", so the fourth,
    // with a different report, is refused as already reported without asking.
    for (const auto& s : steps) {
        prepareExam(QStringLiteral("João Souza"), QString::fromLatin1(s.exame));
        m_texts.Memo2 = QString::fromLatin1(s.laudo);
        m_messages.shown.clear();
        m_messages.questions.clear();
        EXPECT_EQ(m_store->importExam().value(), s.outcome) << s.laudo;
        EXPECT_EQ(m_messages.shown, s.messages) << s.laudo;
        EXPECT_EQ(m_messages.questions.size(), s.questions) << s.laudo;
        // Every step finds the one patient again instead of creating another.
        EXPECT_EQ(count("Cadastro"), 1);
        // Two exam rows: the patient's first exam and 202400002, which is found again on every
        // later step.
        EXPECT_EQ(count("Paciente"), s.exams);
    }
    // The reported exam kept its report.
    EXPECT_EQ(stored(QStringLiteral("Laudo"), QStringLiteral("202400002")).toString(),
              QStringLiteral("Ritmo sinusal normal."));
}

TEST_P(ExamStoreTest, FailedSaveLeavesThePreviousRowAndSaysSo)
{
    fileNewExam(QStringLiteral("Ana"), QStringLiteral("202400001"));
    // The curve filed first, kept to check that failed saves with a new curve leave it in place.
    const QByteArray curve = stored(QStringLiteral("Curva"), QStringLiteral("202400001")).toByteArray();
    // One failure hits the exam row's update itself and one the commit after it, so the whole save
    // must roll back either way.
    const char* failures[] = {"UPDATE \"Paciente\"", "COMMIT"};
    for (const char* failOn : failures) {
        // Seed 9 changes the curve and points, so a save that half succeeded would show in Curva.
        prepareExam(QStringLiteral("Ana"), QStringLiteral("202400001"), 9);
        m_texts.Edit06 = QStringLiteral("99");
        m_texts.Memo2 = QStringLiteral("Laudo completo do exame");
        m_messages.shown.clear();
        m_failing->failOn = QString::fromLatin1(failOn);
        const FilingResult r = m_store->saveExamRecord();
        EXPECT_EQ(r.reason(), StorageFailure::ExamWrite) << failOn;
        EXPECT_TRUE(r.detail().startsWith(QStringLiteral("falha provocada"))) << r.detail().toStdString();
        // The message is the table's label, "Erro Banco de dados : Tabela Grava Exame", a newline,
        // then the database's detail.
        EXPECT_EQ(storageMessage(r),
                  QStringLiteral("Erro Banco de dados : Tabela Grava Exame\n") + r.detail());
        EXPECT_TRUE(m_exam.SaveAborted) << failOn;
        // A failed save shows nothing through the sink; the message comes only from the result.
        EXPECT_TRUE(m_messages.shown.isEmpty()) << failOn;
        EXPECT_EQ(stored(QStringLiteral("Peso"), QStringLiteral("202400001")).toString(),
                  QStringLiteral("70"))
            << failOn;
        EXPECT_TRUE(stored(QStringLiteral("Laudo"), QStringLiteral("202400001")).isNull()) << failOn;
        EXPECT_EQ(stored(QStringLiteral("Curva"), QStringLiteral("202400001")).toByteArray(), curve)
            << failOn;
        // The exam table is left out of edit mode, so the next operation starts from a settled
        // table.
        EXPECT_FALSE(m_module->TExames().isEditing());
    }
    // A new patient whose exam cannot be written leaves no patient behind.
    prepareExam(QStringLiteral("Bia"), QStringLiteral("202400005"));
    m_messages.shown.clear();
    // A new patient's exam insert fails after the patient was created within the same filing.
    m_failing->failOn = QStringLiteral("INSERT INTO \"Paciente\"");
    const FilingResult failed = m_store->importExam();
    EXPECT_EQ(failed.reason(), StorageFailure::ExamWrite);
    EXPECT_EQ(failed.detail(), QStringLiteral("falha provocada"));
    EXPECT_TRUE(m_exam.SaveAborted);
    // The key of the patient that was rolled back is not left in the open exam.
    EXPECT_EQ(m_exam.idPaciente, -1);
    // "Novo paciente" is still said before the failure, but the patient row goes with the
    // rollback: Cadastro stays at the one patient filed first.
    EXPECT_EQ(m_messages.shown, QStringList{QStringLiteral("Novo paciente")});
    EXPECT_EQ(count("Cadastro"), 1);
    EXPECT_EQ(count("Paciente"), 1);
    // And the next save works.
    EXPECT_TRUE(isStored(m_store->importExam()));
    EXPECT_FALSE(m_exam.SaveAborted);
    EXPECT_EQ(count("Cadastro"), 2);
}

TEST_P(ExamStoreTest, SearchErrorsCloseTheTableAndCountAsNotFound)
{
    fileNewExam(QStringLiteral("Ana"), QStringLiteral("202400001"));
    // The patient search's SELECT fails.
    m_failing->failOn = QStringLiteral("SELECT");
    m_exam.Nome = QStringLiteral("Ana");
    const ResultOf<int, StorageFailure> patient = m_store->findPatientByName();
    EXPECT_EQ(storageMessage(patient),
              QStringLiteral("Erro Banco de dados : Tabela Busca Paciente\nfalha provocada"));
    // A failed search counts as not found: no patient key, and the patient table is closed.
    EXPECT_EQ(m_exam.idPaciente, -1);
    EXPECT_FALSE(m_module->TPaciente().isActive());
    // Armed again so the exam search fails as well and closes the exams table.
    m_failing->failOn = QStringLiteral("SELECT");
    const ResultOf<int, StorageFailure> exam = m_store->findExamByNumber(QStringLiteral("202400001"));
    EXPECT_EQ(storageMessage(exam),
              QStringLiteral("Erro Banco de dados : Tabela Busca Exame\nfalha provocada"));
    EXPECT_FALSE(m_module->TExames().isActive());
    // Every exam operation does nothing while the exams table is closed.
    EXPECT_EQ(m_store->saveExamRecord().reason(), StorageFailure::ExamTableClosed);
    EXPECT_EQ(m_store->restoreExamRecord().reason(), StorageFailure::ExamTableClosed);
    EXPECT_EQ(m_store->saveReport().reason(), StorageFailure::ExamTableClosed);
    EXPECT_TRUE(m_messages.shown.isEmpty());
    EXPECT_EQ(count("Paciente"), 1);
}

TEST_P(ExamStoreTest, PatientRowsFromTheRegistrationWindow)
{
    m_texts.txtNome = QStringLiteral("Carla Dias");
    m_texts.txtEndereco = QString();
    m_texts.txtCPF = QStringLiteral("111.222.333-96");
    // An empty date mask counts as no birth date: it is stored empty and comes back as an empty
    // text.
    m_texts.txtNascimento = QStringLiteral("  /  /    ");
    m_texts.cboSexo = QStringLiteral("Fem.");
    // insertPatient leaves the patient table closed, so the search below reopens it.
    ASSERT_TRUE(m_store->insertPatient());
    EXPECT_FALSE(m_module->TPaciente().isActive());
    m_exam.Nome = QStringLiteral("Carla Dias");
    ASSERT_GE(m_store->findPatientByName().value(), 0);
    m_store->loadPatient();
    EXPECT_EQ(m_texts.txtNascimento, QString());
    // dtEdit shows the pinned clock's date when no birth date is stored.
    EXPECT_EQ(m_texts.dtEdit, QStringLiteral("05/03/2024")); // no date of birth: today's date
    EXPECT_EQ(m_texts.Edit01, QStringLiteral("Carla Dias"));
    EXPECT_EQ(m_texts.patientMenuCaption, QStringLiteral("    Paciente  :  Carla Dias"));

    m_texts.txtNascimento = QStringLiteral("12/10/1975");
    // The table was closed by the insert; updatePatient needs it open with the patient current.
    ASSERT_TRUE(m_module->TPaciente().open());
    ASSERT_GE(m_store->findPatientByName().value(), 0);
    ASSERT_TRUE(m_store->updatePatient());
    ASSERT_GE(m_store->findPatientByName().value(), 0);
    EXPECT_EQ(m_module->TPaciente().text(QStringLiteral("Nascimento")), QStringLiteral("12/10/1975"));

    const struct
    {
        bool insert;
        const char* message;
    } failures[] = {{true, "Erro Banco de dados : Tabela Grava Paciente"},
                    {false, "Erro Banco de dados : Tabela ReGrava Paciente"}};
    for (const auto& f : failures) {
        // An invalid date makes both the insert and the update fail with the engine-independent
        // detail in the message, and each leaves the patient table closed.
        m_texts.txtNascimento = QStringLiteral("99/99/1975");
        ASSERT_GE(m_store->findPatientByName().value(), 0);
        const Result<StorageFailure> r = f.insert ? m_store->insertPatient() : m_store->updatePatient();
        EXPECT_EQ(storageMessage(r),
                  QString::fromUtf8(f.message) +
                      QStringLiteral("\nvalor inválido \"99/99/1975\" para o campo Nascimento"));
        EXPECT_FALSE(m_module->TPaciente().isActive());
    }
    // The failed insert added no patient: only the one inserted at the start remains.
    EXPECT_EQ(count("Cadastro"), 1);
}

// The report alone, as typed, with the moment it was written; a commit that fails keeps the
// report before it and says why.
TEST_P(ExamStoreTest, ReportIsStoredAloneAndAFailedOneSaysWhy)
{
    fileNewExam(QStringLiteral("Ana"), QStringLiteral("202400001"));
    m_texts.Edit06 = QStringLiteral("99"); // not part of the report
    // The report is stored as typed, with its spaces, unlike Memo1, which is trimmed.
    m_texts.Memo2 = QStringLiteral(" Ritmo sinusal ");
    m_texts.txtMedico = QStringLiteral("Dr. Paulo");
    m_texts.txtMedLaudo = QStringLiteral("Dra. Lia");
    // saveReport writes only the report and its signer and stamp columns, so the new weight in
    // Edit06 is not written.
    ASSERT_TRUE(m_store->saveReport());
    EXPECT_EQ(stored(QStringLiteral("Laudo"), QStringLiteral("202400001")).toString(),
              QStringLiteral(" Ritmo sinusal "));
    EXPECT_EQ(stored(QStringLiteral("MedSol"), QStringLiteral("202400001")).toString(),
              QStringLiteral("Dr. Paulo"));
    EXPECT_EQ(stored(QStringLiteral("MedLaudo"), QStringLiteral("202400001")).toString(),
              QStringLiteral("Dra. Lia"));
    EXPECT_EQ(stored(QStringLiteral("Peso"), QStringLiteral("202400001")).toString(), QStringLiteral("70"));
    ASSERT_EQ(m_store->findExamByNumber(QStringLiteral("202400001")).value(), 202400001);
    EXPECT_EQ(m_module->TExames().text(QStringLiteral("DataLaudo")), QStringLiteral("05/03/2024"));
    EXPECT_EQ(m_module->TExames().text(QStringLiteral("HoraLaudo")), QStringLiteral("10:20"));

    m_texts.Memo2 = QStringLiteral("Outro laudo");
    // The commit of the second report fails; both the database and the exams table's current row
    // must keep the first report.
    m_failing->failOn = QStringLiteral("COMMIT");
    const Result<StorageFailure> r = m_store->saveReport();
    EXPECT_EQ(storageMessage(r),
              QStringLiteral("Erro Banco de dados : Tabela Grava Laudo\nfalha provocada no commit"));
    EXPECT_EQ(stored(QStringLiteral("Laudo"), QStringLiteral("202400001")).toString(),
              QStringLiteral(" Ritmo sinusal "));
    EXPECT_EQ(m_module->TExames().text(QStringLiteral("Laudo")), QStringLiteral(" Ritmo sinusal "));
    EXPECT_TRUE(m_messages.shown.isEmpty());
}

TEST_P(ExamStoreTest, ExamWithoutCurveIsShownWithoutIt)
{
    fileNewExam(QStringLiteral("Ana"), QStringLiteral("202400001"));
    // Every exam row's curve is replaced by three bytes that cannot be read back as a recording.
    ASSERT_TRUE(m_module->database()
                    .exec(QStringLiteral("UPDATE \"Paciente\" SET \"Curva\" = ?"), {QByteArray("BM\x3e", 3)})
                    .ok);
    // The leads are filled with a non-zero value, so the check below can see that restore cleared
    // them.
    std::fill_n(m_samples.lead(), 12 * LeadSamples::kSamplesPerLead, 5);
    ASSERT_EQ(m_store->findExamByNumber(QStringLiteral("202400001")).value(), 202400001);
    EXPECT_TRUE(m_store->restoreExamRecord());
    EXPECT_EQ(m_messages.shown, QStringList{QStringLiteral("Arquivo sem curva de ECG")});
    // Write position 1, as after resetForAcquisition: no recording was loaded.
    EXPECT_EQ(m_samples.historyWrite(), 1);
    // The last cleared sample of lead 11 is 0, so the leads were cleared as for a new exam.
    EXPECT_EQ(m_samples.sample(11, LeadSamples::kClearedOnNewExam - 1), 0);
    EXPECT_EQ(m_texts.Edit06, QStringLiteral("70")); // the other fields are restored
}

// Each case is refused before anything is written: an impossible birth date, a name with a null
// character, and no name.
TEST_P(ExamStoreTest, FailedImportSaysWhyAndStoresNothing)
{
    const struct
    {
        const char* what;
        QString name;
        const char* birth;
        const char* reason;
    } cases[] = {
        {"impossible birth date", QStringLiteral("Ana Lima"), "31/02/1960", "Nascimento"},
        // Refused alike by both engines (one would store it, the other fail on it).
        {"null character in the name", QStringLiteral("Ana") + QChar(0) + QStringLiteral("Lima"),
         "01/02/1960", "caractere nulo"},
        // "(null)" in the file: no name at all.
        {"no patient name", QString(), "01/02/1960", "sem nome do paciente"},
    };
    for (const auto& c : cases) {
        prepareExam(c.name, QStringLiteral("202400001"));
        m_exam.Nascimento = QString::fromLatin1(c.birth);
        const FilingResult r = m_store->importExam();
        EXPECT_FALSE(r) << c.what;
        EXPECT_TRUE(m_exam.SaveAborted) << c.what;
        // The message names the cause: the field, the null character, or the missing name.
        EXPECT_TRUE(storageMessage(r).contains(QString::fromUtf8(c.reason)))
            << c.what << ": " << storageMessage(r).toStdString();
        // Neither a patient nor an exam row is left behind.
        EXPECT_EQ(count("Cadastro"), 0) << c.what;
        EXPECT_EQ(count("Paciente"), 0) << c.what;
    }
}

// A save and an import wait their turn while another workstation holds the filing lock, saying so
// while they wait; one that never gets it fails with the engine's reason and stores nothing.
TEST_P(ExamStoreTest, LockHeldElsewhereLongerThanTheTurnWaitFailsTheSaveWithTheEnginesReason)
{
    fileNewExam(QStringLiteral("Ana"), QStringLiteral("202400001"));
    // A second module whose engine gives up on a lock after 200 ms. It uses its own store, objects
    // and sink, so the fixture's sink stays empty.
    DatabaseSettings impatient = m_settings;
    impatient.lockTimeoutMs = 200;
    QString message;
    auto module = openDataModule(impatient, &message);
    ASSERT_TRUE(module) << message.toStdString();
    ExamData exam;
    MeasurementSet measurement;
    LeadSamples samples;
    ExamWindowTexts texts;
    FakeMessageSink messages;
    ExamStore store(*module, exam, measurement, samples, texts, messages);
    // Its turn wait of 600 ms is shorter than the other connection holds the lock, which it keeps
    // until after both operations.
    store.setTurnWait(600);

    // Another workstation is filing an exam and holds the lock.
    SqlDatabase other;
    ASSERT_TRUE(other.open(m_settings, &message)) << message.toStdString();
    // The other connection takes the filing lock in an exclusive transaction and keeps it until
    // the rollback after both operations.
    ASSERT_TRUE(other.beginExclusive(ExamStore::kFilingLock)) << other.lastError().toStdString();

    exam.Nome = QStringLiteral("Bia");
    exam.Exame = QStringLiteral("202400002");
    exam.CarimboColeta = QStringLiteral("10:00:00");
    samples.resetForAcquisition();
    for (int i = 0; i < 100; ++i)
        samples.storeHistory(std::uint8_t(i));
    store.showExamData();
    // A new patient and exam, so the import would create rows if it got the lock.
    const FilingResult imported = store.importExam();
    exam.Nome = QStringLiteral("Ana");
    // The existing patient is made current so that saveExamRecord tries to rewrite the filed exam
    // with weight 99.
    ASSERT_GE(store.findPatientByName().value(), 0);
    texts.Edit06 = QStringLiteral("99");
    const FilingResult saved = store.saveExamRecord();
    other.rollback();

    for (const FilingResult& r : {imported, saved}) {
        // Both fail as exam writes, with the engine's text as the detail.
        EXPECT_EQ(r.reason(), StorageFailure::ExamWrite);
        EXPECT_FALSE(r.detail().trimmed().isEmpty()); // the engine's reason
    }
    EXPECT_TRUE(exam.SaveAborted);
    // Nothing got through: still one patient, one exam and the first weight.
    EXPECT_EQ(count("Cadastro"), 1);
    EXPECT_EQ(count("Paciente"), 1);
    EXPECT_EQ(stored(QStringLiteral("Peso"), QStringLiteral("202400001")).toString(), QStringLiteral("70"));
    // Each of them said it was waiting, and took the notice away when it gave up.
    ASSERT_GE(messages.notices.size(), 4);
    EXPECT_TRUE(messages.notices.front().startsWith(QStringLiteral("Aguardando a vez de gravar")))
        << messages.notices.front().toStdString();
    EXPECT_EQ(messages.notices.back(), QString());
    EXPECT_EQ(messages.notices.count(QString()), 2);
}

TEST_P(ExamStoreTest, SaveAndImportWaitTheirTurnAndAreStoredWhenTheLockIsReleased)
{
    fileNewExam(QStringLiteral("Ana"), QStringLiteral("202400001"));
    DatabaseSettings impatient = m_settings;
    impatient.lockTimeoutMs = 200;
    QString message;
    auto module = openDataModule(impatient, &message);
    ASSERT_TRUE(module) << message.toStdString();
    ExamData exam;
    MeasurementSet measurement;
    LeadSamples samples;
    ExamWindowTexts texts;
    FakeMessageSink messages;
    ExamStore store(*module, exam, measurement, samples, texts, messages);
    samples.resetForAcquisition();
    for (int i = 0; i < 100; ++i)
        samples.storeHistory(std::uint8_t(i));

    // Another workstation holds the filing lock for a second, longer than the engine's lock
    // timeout, then commits.
    const auto holdTheLock = [this](std::latch& held) {
        return std::thread([this, &held] {
            SqlDatabase other;
            QString why;
            const bool locked = other.open(m_settings, &why) && other.beginExclusive(ExamStore::kFilingLock);
            held.count_down();
            if (!locked)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1000));
            other.commit();
        });
    };
    {
        std::latch held(1);
        std::thread other = holdTheLock(held);
        // The store starts only once the other thread holds the lock (or has failed to take it),
        // so its first attempt meets the lock.
        held.wait();
        exam.Nome = QStringLiteral("Bia");
        exam.Exame = QStringLiteral("202400002");
        exam.CarimboColeta = QStringLiteral("10:00:00");
        store.showExamData();
        const FilingResult imported = store.importExam();
        // Joined after the filing so the thread's commit has happened before the counts are
        // checked.
        other.join();
        // The store's default turn wait is not set here and is expected to outlast the one-second
        // hold.
        EXPECT_TRUE(isStored(imported)) << storageMessage(imported).toStdString();
    }
    {
        std::latch held(1);
        std::thread other = holdTheLock(held);
        held.wait();
        exam.Nome = QStringLiteral("Ana");
        ASSERT_GE(store.findPatientByName().value(), 0);
        // A new number, so the save files a third exam for the existing patient instead of
        // rewriting the first.
        exam.Exame = QStringLiteral("202400003");
        texts.Edit02 = exam.Exame;
        const FilingResult saved = store.saveExamRecord();
        other.join();
        EXPECT_TRUE(isStored(saved)) << storageMessage(saved).toStdString();
    }
    // Two patients (the first one and the imported one) and three exams.
    EXPECT_EQ(count("Cadastro"), 2);
    EXPECT_EQ(count("Paciente"), 3);
    ASSERT_FALSE(messages.notices.isEmpty());
    EXPECT_TRUE(messages.notices.front().startsWith(QStringLiteral("Aguardando a vez de gravar")));
    EXPECT_EQ(messages.notices.back(), QString());
    // Waiting was announced through notices, and no error message was shown.
    EXPECT_TRUE(messages.shown.filter(QStringLiteral("Erro")).isEmpty())
        << messages.shown.join(QLatin1Char('|')).toStdString();
}

// A stored patient is the exam file's patient only when the name is the same and neither the CPF
// nor the date of birth says otherwise; otherwise the exam gets a patient of its own.
TEST_P(ExamStoreTest, AnImportFilesTheExamUnderThePatientWhomNothingContradicts)
{
    const QString name = QStringLiteral("Maria Silva");
    const QString cpf = QStringLiteral("123.456.789-09");
    const QString otherCpf = QStringLiteral("111.444.777-35");
    const QString birth = QStringLiteral("01/02/1960");
    // The first filing in each case carries prepareExam's CPF and birth date; each case changes
    // one or both on the second filing of the same name. A CPF mask with no digits counts as no
    // CPF, and a CPF without its dots matches the same CPF with them.
    const struct
    {
        const char* what;
        QString cpf;
        QString birth;
        bool samePatient;
    } cases[] = {
        {"another CPF, born 28 years later", otherCpf, QStringLiteral("01/02/1988"), false},
        {"another CPF, same birth date", otherCpf, birth, false},
        {"same CPF, another birth date", cpf, QStringLiteral("02/02/1960"), false},
        {"no CPF, another birth date", QStringLiteral("   .   .   -  "), QStringLiteral("01/02/1988"), false},
        {"same CPF and birth date", cpf, birth, true},
        {"same CPF written without its dots, no birth date", QStringLiteral("12345678909"), QString(), true},
        {"no CPF, same birth date", QString(), birth, true},
        {"neither CPF nor birth date", QString(), QString(), true},
    };
    int number = 1;
    for (const auto& c : cases) {
        // Both tables are emptied so each case starts from a single patient with one exam.
        ASSERT_TRUE(m_module->database().exec(QStringLiteral("DELETE FROM \"Paciente\"")).ok);
        ASSERT_TRUE(m_module->database().exec(QStringLiteral("DELETE FROM \"Cadastro\"")).ok);
        // Each case takes two numbers in turn: number 1 gives "202400001" and 2 gives "202400002",
        // so exam numbers never repeat.
        fileNewExam(name, QStringLiteral("2024%1").arg(number++, 5, 10, QLatin1Char('0')));
        const qint64 stored = m_exam.idPaciente;

        prepareExam(name, QStringLiteral("2024%1").arg(number++, 5, 10, QLatin1Char('0')), 2);
        m_exam.CPF = c.cpf;
        m_exam.Nascimento = c.birth;
        const FilingResult filed = m_store->importExam();
        ASSERT_TRUE(isStored(filed)) << c.what << ": " << storageMessage(filed).toStdString();
        // The first message tells whether the stored patient was taken or a namesake was created.
        EXPECT_EQ(m_messages.shown.front(),
                  c.samePatient ? QStringLiteral("Paciente já existe")
                                : QStringLiteral("Homônimo: outro CPF ou data de nascimento; novo cadastro"))
            << c.what;
        EXPECT_EQ(count("Cadastro"), c.samePatient ? 1 : 2) << c.what;
        // The exam is filed under the stored key exactly when the patient is the same one.
        EXPECT_EQ(m_exam.idPaciente == stored, c.samePatient) << c.what;
        // The exam row names the patient it was filed under.
        EXPECT_EQ(storedPatientOf(m_exam.Exame), m_exam.idPaciente) << c.what;
        m_messages.shown.clear();
    }
}

// Among several namesakes, the one whose CPF or date of birth agrees; when only the name ties
// them to the exam, none is taken and nothing is stored.
TEST_P(ExamStoreTest, AmongNamesakesTheOneWhoseCpfOrBirthDateAgreesGetsTheExam)
{
    const QString name = QStringLiteral("José Santos");
    // The first patient is filed with prepareExam's CPF and birth date, the second below with a
    // different CPF and birth date, so there are two patients of the same name.
    fileNewExam(name, QStringLiteral("202400001"));
    const qint64 first = m_exam.idPaciente;
    prepareExam(name, QStringLiteral("202400002"));
    m_exam.CPF = QStringLiteral("111.444.777-35");
    m_exam.Nascimento = QStringLiteral("03/04/1988");
    ASSERT_TRUE(isStored(m_store->importExam()));
    const qint64 second = m_exam.idPaciente;
    ASSERT_NE(first, second);

    const struct
    {
        const char* what;
        QString cpf;
        QString birth;
        qint64 patient;
    } cases[] = {
        {"the second's CPF", QStringLiteral("111.444.777-35"), QString(), second},
        {"the second's birth date", QString(), QStringLiteral("03/04/1988"), second},
        {"the first's CPF and birth date", QStringLiteral("123.456.789-09"), QStringLiteral("01/02/1960"),
         first},
    };
    // Numbers run "202400010", "202400011" and "202400012", apart from those already used.
    int number = 10;
    for (const auto& c : cases) {
        prepareExam(name, QStringLiteral("2024%1").arg(number++, 5, 10, QLatin1Char('0')));
        m_exam.CPF = c.cpf;
        m_exam.Nascimento = c.birth;
        const FilingResult filed = m_store->importExam();
        ASSERT_TRUE(isStored(filed)) << c.what << ": " << storageMessage(filed).toStdString();
        EXPECT_EQ(m_exam.idPaciente, c.patient) << c.what;
        EXPECT_EQ(storedPatientOf(m_exam.Exame), c.patient) << c.what;
    }
    // Every case found one of the two namesakes; none created a third.
    EXPECT_EQ(count("Cadastro"), 2);

    prepareExam(name, QStringLiteral("202400099"));
    // With no CPF or birth date, only the name links the exam to either namesake, so the store
    // cannot choose one.
    m_exam.CPF.clear();
    m_exam.Nascimento.clear();
    m_messages.shown.clear();
    const FilingResult undecided = m_store->importExam();
    EXPECT_EQ(undecided.reason(), StorageFailure::PatientUndecided);
    EXPECT_TRUE(m_exam.SaveAborted);
    EXPECT_EQ(m_exam.idPaciente, -1);
    EXPECT_EQ(count("Cadastro"), 2);
    // Five exam rows: the two first filings and the three cases. The undecided import added none.
    EXPECT_EQ(count("Paciente"), 5);
}

// An exam file whose recording holds no byte or one is refused, whatever its collection stamp.
TEST_P(ExamStoreTest, AnExamFileWithoutARecordingIsRefused)
{
    // The 0-byte case is made by rewriting the exam file's recording line; the 1-byte case uses
    // the recording below as it is.
    for (const int bytes : {0, 1}) {
        prepareExam(QStringLiteral("Ana Lima"), QStringLiteral("202400001"));
        LeadSamples empty;
        empty.loadRecording(nullptr, 0); // a recording of one byte
        QByteArray file = buildExamFile(m_exam, m_measurement.points, empty);
        if (bytes == 0) {
            // The "[ECG];" line is replaced by one that claims no bytes, keeping the lines after
            // it, so readExamFile reports a recording of 0 bytes.
            const qsizetype line = file.indexOf("[ECG];");
            const qsizetype end = file.indexOf('\n', line);
            file = file.left(line) + "[ECG];0;-1;" + file.mid(end, file.size() - end - 1);
        }
        ExamData read;
        // readExamFile returns how many recording bytes it loaded into m_samples, checked against
        // the case.
        const ResultOf<int, StorageFailure> r = readExamFile(file, read, m_measurement.points, m_samples);
        ASSERT_TRUE(r) << bytes << ": " << storageMessage(r).toStdString();
        ASSERT_EQ(r.value(), bytes);
        m_exam = read;
        // The stamp is longer than three characters, so the refusal comes from the recording, not
        // from a stamp like "abc".
        ASSERT_GT(m_exam.CarimboColeta.size(), 3);
        m_store->showExamData();
        const FilingResult filed = m_store->importExam();
        EXPECT_EQ(filed.reason(), StorageFailure::NoEcg) << bytes;
        EXPECT_TRUE(m_exam.SaveAborted);
        EXPECT_EQ(count("Cadastro"), 0);
        EXPECT_EQ(count("Paciente"), 0);
    }
}

TEST_P(ExamStoreTest, ExamWithoutNumberIsFoundLikeAnyOther)
{
    // An exam with an empty number is filed like any other.
    fileNewExam(QStringLiteral("Ana"), QString());
    prepareExam(QStringLiteral("Ana"), QString());
    m_messages.answers = {false};
    // The empty number is found as an existing exam, so the import asks and is declined.
    EXPECT_EQ(m_store->importExam().value(), ExamFiling::ResaveDeclined);
    EXPECT_EQ(m_messages.shown,
              (QStringList{QStringLiteral("Paciente já existe"), QStringLiteral("Exame já existe")}));
    EXPECT_EQ(m_messages.questions.size(), 1);
    m_messages.answers = {true};
    // The second question, answered yes, rewrites the same row; there is still one exam row.
    EXPECT_TRUE(isStored(m_store->saveExamRecord()));
    EXPECT_EQ(m_messages.questions.size(), 2);
    EXPECT_EQ(count("Paciente"), 1);
    // The empty number is found and returned as integer 0, as "202400001" gives 202400001.
    EXPECT_EQ(m_store->findExamByNumber(QString()).value(), 0);
}

// The patient a name search makes current is the first of that name in the table's order, and the
// exam searches look among the exams of the patient the tables show, whatever the open exam's key.
TEST_P(ExamStoreTest, ExamSearchesLookAmongTheShownPatientsExams)
{
    fileNewExam(QStringLiteral("Ana"), QStringLiteral("202400001"));
    const qint64 ana = m_exam.idPaciente;
    fileNewExam(QStringLiteral("Bia"), QStringLiteral("202400002"));
    m_texts.txtNome = QStringLiteral("Ana");
    m_texts.txtNascimento = QStringLiteral("  /  /    ");
    // The namesake is created through the registration window; insertPatient sets
    // m_exam.idPaciente to its new key.
    ASSERT_TRUE(m_store->insertPatient());
    const qint64 namesake = m_exam.idPaciente;
    ASSERT_NE(namesake, ana);

    m_exam.Nome = QStringLiteral("Ana");
    // The search takes the first patient of that name in table order, the one with the exam, and
    // makes it current.
    EXPECT_EQ(m_store->findPatientByName().value(), ana);
    EXPECT_EQ(m_module->TPaciente().currentKey(), ana);
    EXPECT_EQ(m_store->findExamByNumber(QStringLiteral("202400001")).value(), 202400001);
    // The other patient's exam is not among this patient's exams, so it is not found.
    EXPECT_EQ(m_store->findExamByNumber(QStringLiteral("202400002")).value(), -1);
    // A name nobody bears leaves the shown patient, and his exams, where they were.
    m_exam.Nome = QStringLiteral("Nobody");
    // A name nobody has gives -1 and clears the open exam's key, but the patient table stays where
    // it was.
    EXPECT_EQ(m_store->findPatientByName().value(), -1);
    EXPECT_EQ(m_exam.idPaciente, -1);
    EXPECT_EQ(m_module->TPaciente().currentKey(), ana);
    EXPECT_EQ(m_store->findExamByNumber(QStringLiteral("202400001")).value(), 202400001);
    EXPECT_EQ(m_module->TExames().text(QStringLiteral("Exame")), QStringLiteral("202400001"));
    // The namesake found by his key has no exams.
    ASSERT_EQ(m_store->findPatientById(namesake).value(), namesake);
    EXPECT_EQ(m_store->findExamByNumber(QStringLiteral("202400001")).value(), -1);
}

// A patient's exams are shown in number order, the exam without a number first on one engine and
// last on the other: restoring after choosing the patient restores the first of them.
TEST_P(ExamStoreTest, RestoreAfterChoosingAPatientTakesHisFirstExamInNumberOrder)
{
    // Exams are filed out of number order, with the one without a number in between, so the order
    // shown comes from sorting and not from when they were filed.
    fileNewExam(QStringLiteral("Ana"), QStringLiteral("202400002"), 2);
    fileNewExam(QStringLiteral("Ana"), QString(), 3);
    fileNewExam(QStringLiteral("Ana"), QStringLiteral("202400001"), 4);
    const qint64 ana = m_exam.idPaciente;
    m_exam = ExamData();
    m_texts = ExamWindowTexts();
    ASSERT_EQ(m_store->findPatientById(ana).value(), ana);
    ASSERT_TRUE(m_store->restoreExamRecord());
    // Which exam comes first depends on whether the engine sorts an empty number first.
    const bool nullsFirst = m_module->database().dialect().nullsFirst();
    EXPECT_EQ(m_exam.Exame.text(), nullsFirst ? QString() : QStringLiteral("202400001"));
    EXPECT_EQ(m_texts.Edit02, m_exam.Exame.text());
    // The stamp comes from the restored exam; every exam here was prepared with the same time.
    EXPECT_EQ(m_exam.CarimboColeta, QStringLiteral("09:15:42"));
}

// "ECG -> Image": the capture store's recording into the row of the shown exam, and nothing else.
TEST_P(ExamStoreTest, RecordingGoesIntoTheShownExamAlone)
{
    fileNewExam(QStringLiteral("Ana"), QStringLiteral("202400001"), 1);
    fileNewExam(QStringLiteral("Ana"), QStringLiteral("202400002"), 2);
    // The first exam is made the shown one; the second exam's curve is kept to check that it is
    // not touched.
    ASSERT_EQ(m_store->findExamByNumber(QStringLiteral("202400001")).value(), 202400001);
    const QByteArray other = stored(QStringLiteral("Curva"), QStringLiteral("202400002")).toByteArray();
    // Seed 7 changes the samples, and the window gets a new weight, so the test can check that
    // only the curve is written.
    prepareExam(QStringLiteral("Ana"), QStringLiteral("202400009"), 7);
    m_texts.Edit06 = QStringLiteral("99");
    ASSERT_TRUE(m_store->curveToImage());
    EXPECT_EQ(stored(QStringLiteral("Curva"), QStringLiteral("202400001")).toByteArray(),
              CurveImage::fromRecording(recordingOf(m_samples), m_samples.historyWrapped()));
    EXPECT_EQ(stored(QStringLiteral("Curva"), QStringLiteral("202400002")).toByteArray(), other);
    EXPECT_EQ(stored(QStringLiteral("Peso"), QStringLiteral("202400001")).toString(), QStringLiteral("70"));
    EXPECT_EQ(count("Paciente"), 2);
    // Without a shown exam there is nowhere to put it.
    ASSERT_EQ(m_store->findPatientById(-5).value(), -1);
    m_module->TPaciente().close();
    m_module->TExames().setMasterValue(QVariant());
    // With the table open but no exam shown, the curve cannot be written.
    EXPECT_EQ(m_store->curveToImage().reason(), StorageFailure::CurveNotSaved);
    m_module->TExames().close();
    // With the table closed, the operation stops before it looks for a shown exam.
    EXPECT_EQ(m_store->curveToImage().reason(), StorageFailure::ExamTableClosed);
}

// Workstations importing the same exam files at once: each patient and each exam is filed once,
// and the others find it and get the re-save question.
TEST_P(ExamStoreTest, ConcurrentImportsFileEachPatientAndExamOnce)
{
    constexpr int kWorkstations = 12;
    constexpr int kFiles = 6;
    // The latch holds every workstation until all have opened their modules, so the imports
    // overlap.
    std::latch start(kWorkstations);
    std::atomic<int> failures{0};
    std::atomic<int> storedCount{0};
    std::mutex reasonsMutex;
    QStringList reasons;
    DatabaseSettings settings = m_settings;
    // A server whose transactions start at a stricter isolation: the search must still see what
    // the previous holder of the lock filed.
    if (settings.postgres)
        settings.options.insert(settings.options.size() - 1,
                                QStringLiteral(" -c default_transaction_isolation=serializable"));
    std::vector<std::thread> workstations;
    for (int w = 0; w < kWorkstations; ++w) {
        // Each workstation has its own module, store, objects and sink, as separate workstations
        // would.
        workstations.emplace_back([&, w] {
            QString message;
            auto module = openDataModule(settings, &message);
            ExamData exam;
            MeasurementSet measurement;
            LeadSamples samples;
            ExamWindowTexts texts;
            FakeMessageSink messages;
            messages.defaultAnswer = w % 2 == 0; // half re-save, half decline
            // Placed before the open check, so a workstation whose open failed still arrives and
            // never leaves the others waiting.
            start.arrive_and_wait();
            if (!module) {
                // A workstation that could not open counts all its files as failures and records
                // why.
                failures += kFiles;
                const std::lock_guard lock(reasonsMutex);
                reasons.append(message);
                return;
            }
            ExamStore store(*module, exam, measurement, samples, texts, messages);
            for (int i = 0; i < kFiles; ++i) {
                // Workstation w starts at file w mod 6; workstation 2 imports files 2, 3, 4, 5, 0
                // and 1, so every file is contended at different moments.
                const int f = (i + w) % kFiles;
                exam = ExamData();
                // File 3 gives name "Paciente 00003" and number "202400003", which the final query
                // pairs up.
                exam.Nome = QStringLiteral("Paciente %1").arg(f, 5, 10, QLatin1Char('0'));
                exam.Exame = QStringLiteral("2024%1").arg(f, 5, 10, QLatin1Char('0'));
                exam.Nascimento = QStringLiteral("01/02/1960");
                exam.CarimboColeta = QStringLiteral("10:00:00");
                texts = ExamWindowTexts();
                store.showExamData();
                samples.resetForAcquisition();
                for (int b = 0; b < 100; ++b)
                    samples.storeHistory(std::uint8_t(f + b));
                const FilingResult r = store.importExam();
                // A failure is counted with its message; a declined re-save counts neither as a
                // failure nor as stored.
                if (!r) {
                    ++failures;
                    const std::lock_guard lock(reasonsMutex);
                    reasons.append(storageMessage(r));
                } else if (isStored(r)) {
                    ++storedCount;
                }
            }
        });
    }
    for (std::thread& t : workstations)
        t.join();
    EXPECT_EQ(failures.load(), 0) << reasons.join(QLatin1Char('|')).toStdString();
    // At least one filing per file is stored; accepted re-saves add to the count.
    EXPECT_GE(storedCount.load(), kFiles);
    // Each file made one patient and one exam row, however many workstations imported it.
    EXPECT_EQ(count("Cadastro"), kFiles);
    EXPECT_EQ(count("Paciente"), kFiles);
    // Every patient has exactly its own exam.
    const SqlResult mismatched = m_module->database().exec(QStringLiteral(
        "SELECT count(*) FROM \"Cadastro\" c WHERE (SELECT count(*) FROM \"Paciente\" p WHERE "
        "p.\"idPaciente\" = c.\"idPaciente\" AND p.\"Exame\" = '2024' || substr(c.\"Nome\", 10)) <> 1"));
    ASSERT_TRUE(mismatched.ok) << m_module->database().lastError().toStdString();
    EXPECT_EQ(mismatched.rows.first().value(0).toInt(), 0);
}

// Runs every fixture test once on SQLite and once on PostgreSQL, named by engineName.
INSTANTIATE_TEST_SUITE_P(Engines, ExamStoreTest, testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         engineName);

// The picture of a store's recording, and a stored picture back into a store (how many bytes it
// took, -1 for none), as the exam store and the program's pipeline make and take them.
QByteArray pictureOf(const LeadSamples& samples)
{
    // The recording is taken oldest byte first, as the tests below check.
    return CurveImage::fromRecording(recordingOf(samples), samples.historyWrapped());
}

int restorePicture(const QByteArray& picture, LeadSamples& samples)
{
    const std::optional<domain::Recording> recording = CurveImage::toRecording(picture);
    // An unreadable picture gives no recording, reported as -1.
    if (!recording)
        return -1;
    // The recording's bytes are loaded into the store, and the count is returned so tests can
    // compare it with historyWrite.
    samples.loadRecording(reinterpret_cast<const std::uint8_t*>(recording->bytes.constData()),
                          int(recording->bytes.size()));
    return int(recording->bytes.size());
}

TEST(CurveImage, PictureCarriesTheHistoryRingOldestFirst)
{
    LeadSamples samples;
    samples.resetForAcquisition(); // write position 1
    samples.history()[0] = 0xAA;
    samples.history()[1] = 0xBB;
    samples.history()[2] = 0xCC;
    QByteArray picture = pictureOf(samples);
    // 62 bytes of header and 40000 after it.
    ASSERT_EQ(picture.size(), 40062);
    EXPECT_EQ(picture.left(2), QByteArray("BM"));
    const QByteArray header =
        QByteArray::fromHex("424d7e9c0000000000003e000000280000002003000090010000010001000000"
                            "0000409c0000c40e0000c40e0000000000000000000000000000ffffff00");
    // The header is fixed; compared as hex strings so a mismatch prints both in full.
    EXPECT_EQ(picture.left(62).toHex().toStdString(), header.toHex().toStdString());
    // The write position is where the next byte goes: only the byte before it is the recording's.
    EXPECT_EQ(quint8(picture[62]), 0xAA);
    // Everything after the one recorded byte is zero: 63 + 39999 = 40062 bytes.
    EXPECT_EQ(picture.mid(63), QByteArray(39999, '\0'));
    // Restoring takes all but the last byte of the pixel area, so the write position ends at
    // 39999.
    EXPECT_EQ(restorePicture(picture, samples), 39999);
    EXPECT_EQ(samples.historyWrite(), 39999);

    // Ten bytes more than the ring holds, so it wraps and its oldest byte is no longer at index 0.
    for (int i = 0; i < LeadSamples::kHistorySize + 10; ++i)
        samples.storeHistory(std::uint8_t(i % 251));
    ASSERT_TRUE(samples.historyWrapped());
    picture = pictureOf(samples);
    // The oldest byte first; the newest is the last stored.
    EXPECT_EQ(quint8(picture[62]), samples.history()[samples.historyOldest()]);
    // The newest byte is the one just before the oldest, and the index wraps from 0 to 39999.
    EXPECT_EQ(quint8(picture[40061]),
              samples.history()[samples.historyOldest() == 0 ? 39999 : samples.historyOldest() - 1]);

    // Sixty-two bytes of 'x' cannot be read back as a picture, so restorePicture returns -1.
    EXPECT_EQ(restorePicture(QByteArray(62, 'x'), samples), -1);
}

TEST(CurveImage, PictureOfALoadedExamHoldsNothingOfTheExamBefore)
{
    // Exam A: a longer recording of 0xEE bytes.
    LeadSamples samples;
    samples.resetForAcquisition();
    for (int i = 0; i < 1000; ++i)
        samples.storeHistory(0xEE);
    // Exam B, read from its file: 200 bytes of 0x11.
    LeadSamples source;
    source.loadRecording(nullptr, 0);
    for (int i = 0; i < 200; ++i)
        source.storeHistory(0x11);
    ExamData exam;
    PointTable points;
    // Reading exam B's file into the same store that holds exam A must replace A's ring.
    const ResultOf<int, StorageFailure> read =
        readExamFile(buildExamFile(exam, points, source), exam, points, samples);
    ASSERT_TRUE(read) << storageMessage(read).toStdString();
    const int recorded = read.value();
    // The write position equals the count read, so the picture stops at B's bytes.
    ASSERT_EQ(samples.historyWrite(), recorded);

    const QByteArray picture = pictureOf(samples);
    // B's bytes come right after the header, and zeros fill the rest; none of A's 0xEE bytes
    // remain.
    EXPECT_EQ(picture.mid(CurveImage::kHeaderSize, recorded),
              QByteArray(reinterpret_cast<const char*>(samples.history()), recorded));
    EXPECT_EQ(picture.mid(CurveImage::kHeaderSize + recorded),
              QByteArray(CurveImage::kPixelBytes - recorded, '\0'));
}

TEST(ExamStoreReadOnly, ReadOnlyDatabaseRefusesTheSaveAndKeepsTheRow)
{
    // Test mode points standard paths to test locations during this test.
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Quorvex.db"));
    QString message;
    {
        // The database is created with one patient and one exam of weight 70, and the module is
        // closed at the end of the block before any read-only open.
        auto m = openDataModule(
            DatabaseSettings::sqliteFile(path, DatabaseSettings::OpenMode::CreateIfMissing), &message);
        ASSERT_TRUE(m) << message.toStdString();
        DataTable& p = m->TPaciente();
        ASSERT_TRUE(p.open() && p.insert() && p.setText(QStringLiteral("Nome"), QStringLiteral("Ana")) &&
                    p.post());
        m->TExames().setMasterValue(p.currentKey());
        DataTable& e = m->TExames();
        ASSERT_TRUE(e.insert() && e.setText(QStringLiteral("Exame"), QStringLiteral("1")) &&
                    e.setText(QStringLiteral("Peso"), QStringLiteral("70")) && e.post());
    }
    DatabaseSettings viaOption = DatabaseSettings::sqliteFile(path, DatabaseSettings::OpenMode::MustExist);
    viaOption.readOnly = true;
    // One case opens with the read-only option; the other, run second, opens a file whose write
    // permission was removed.
    std::vector<DatabaseSettings> cases{viaOption};
    if (geteuid() != 0) { // root writes to any file, whatever its mode
        cases.push_back(DatabaseSettings::sqliteFile(path, DatabaseSettings::OpenMode::MustExist));
    }
    for (const DatabaseSettings& settings : cases) {
        if (!settings.readOnly) {
            // The database file and its -wal and -shm companions lose their write bits, so the
            // engine cannot write even though it was not asked to be read-only.
            for (const QString& f : {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")})
                QFile::setPermissions(f, QFile::ReadOwner | QFile::ReadGroup);
        }
        auto m = openDataModule(settings, &message);
        ASSERT_TRUE(m) << message.toStdString();
        ExamData exam;
        MeasurementSet measurement;
        LeadSamples samples;
        ExamWindowTexts texts;
        FakeMessageSink messages;
        ExamStore store(*m, exam, measurement, samples, texts, messages);
        exam.Nome = QStringLiteral("Ana");
        ASSERT_GE(store.findPatientByName().value(), 0);
        ASSERT_GE(store.findPatientByName().value(), 0);
        exam.Exame = QStringLiteral("1");
        exam.CarimboColeta = QStringLiteral("10:00:00");
        texts.Edit02 = QStringLiteral("1");
        // The save would rewrite exam "1" with weight 99.
        texts.Edit06 = QStringLiteral("99");
        const FilingResult r = store.saveExamRecord();
        // The save fails with a database error and sets SaveAborted.
        EXPECT_FALSE(r);
        EXPECT_TRUE(exam.SaveAborted);
        EXPECT_TRUE(storageMessage(r).startsWith(QStringLiteral("Erro Banco de dados : ")))
            << storageMessage(r).toStdString();
        ASSERT_EQ(store.findExamByNumber(QStringLiteral("1")).value(), 1);
        // The stored weight is still 70.
        EXPECT_EQ(m->TExames().text(QStringLiteral("Peso")), QStringLiteral("70"));
    }
}

} // namespace
} // namespace quorvex
