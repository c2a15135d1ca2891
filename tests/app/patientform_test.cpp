/*
 * Tests for PatientForm, each built on a fresh FormRig that ties an OpenExam dated 05/03/2024 with
 * counter 41 to window texts, a capture pipeline and gain and filter selections driven over a
 * serial port and a clock. Each test fills ExamData and ExamWindowTexts, calls one form method,
 * then checks the exam data, the window texts, the capture store and the signals caught by
 * QSignalSpy. CounterServer is a Database whose exec hands out exam counters, or fails when told
 * to, for the tests that share a server.
 */
#include "acquisition/capturepipeline.h"
#include "acquisition/devicestatus.h"
#include "acquisition/gainfilterstatus.h"
#include "app/core/openexam.h"
#include "app/core/patientform.h"
#include "capture/leadsamples.h"
#include "fakes/fakeclock.h"
#include "fakes/fakeserialport.h"
#include "platform/database.h"
#include "platform/postgresdialect.h"
#include "storage/examwindowtexts.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace quorvex {
namespace {

// Line end that the report box uses after each phrase it appends.
const QString kCrLf = QStringLiteral("\r\n");

// A server that gives exam numbers, or fails to.
class CounterServer : public Database
{
public:
    const SqlDialect& dialect() const override { return m_dialect; }
    bool isOpen() const override { return true; }
    // Every statement is recorded, including those made while down, so a test can count how many
    // the form sent.
    SqlResult exec(const QString& sql, const QVariantList& values) override
    {
        statements.append(sql);
        // A default SqlResult is what the form receives as the failed query.
        if (down)
            return {};
        // The first bound value wins only when it is higher. With last 500 and a bound 42 the
        // counter becomes 501; with a bound 600 it would be 600.
        last = std::max(last + 1, values.value(0).toInt());
        // Success, with a single row holding the counter just given out.
        return {true, {{last}}, 1};
    }
    bool begin() override { return true; }
    bool beginExclusive(int) override { return true; }
    bool commit() override { return true; }
    void rollback() override {}
    // Only the down server has an error text.
    QString lastError() const override { return down ? QStringLiteral("servidor fora do ar") : QString(); }

    // The first counter handed out is 501.
    int last = 500;
    bool down = false;
    QStringList statements;

private:
    PostgresDialect m_dialect;
};

// Member order matters. Members are built in declaration order, so port, clock and status must
// stay above selections, and exam, texts, capture, selections and clock above form, or their
// constructors would receive objects not yet built. samples is bound through capture, so it must
// also follow capture.
struct FormRig
{
    FormRig()
        : exam(QDate(2024, 3, 5), 41), selections(port, clock, status),
          form(exam, texts, capture, selections, clock)
    {}

    ExamData& data() { return exam.data(); }

    OpenExam exam;
    ExamWindowTexts texts;
    CapturePipeline capture;
    LeadSamples& samples = capture.samplesForTesting();
    FakeSerialPort port;
    FakeClock clock; // 05/03/2024 14:07:09
    DeviceStatus status;
    GainFilterStatus selections;
    PatientForm form;
};

// Fills patient, clinical, report, table, measurement and capture state, then checks which parts a
// new exam keeps and which it clears.
TEST(PatientForm, NewExamTakesTheNextNumberAndStartsFromEmptyClinicalData)
{
    FormRig rig;
    ExamData& d = rig.data();
    d.Nome = QStringLiteral("Maria Silva");
    d.Nascimento = QStringLiteral("01/02/1960");
    d.DataColeta = QStringLiteral("04/03/2024");
    d.Ganho = 2;
    d.NomeColeta = QStringLiteral("Técnico");
    d.Idade = QStringLiteral("64");
    d.MedLaudo = QStringLiteral("Dr. Rui");
    d.Laudo = QStringLiteral("Ritmo sinusal");
    d.TabelaValores[5][3] = QStringLiteral("380 ms");
    rig.exam.measurement().points.x(0) = 120;
    rig.exam.measurement().intervals[Interval::QT] = QStringLiteral("380 ms");
    rig.texts.Memo1 = QStringLiteral("Dor torácica");
    rig.texts.Memo2 = QStringLiteral("Ritmo sinusal");
    rig.texts.Edit06 = QStringLiteral(" 70");
    rig.texts.txtMedLaudo = QStringLiteral("Dra. Lia");
    // Moves the gain away from its starting index, so the check that it comes back to 1 means
    // something.
    rig.selections.gainClicked();
    // One stored byte, so a size of 2 afterwards comes from the restart and not from this byte.
    rig.samples.storeHistory(std::uint8_t(7));
    QSignalSpy started(&rig.form, &PatientForm::newExamStarted);
    QSignalSpy editing(&rig.form, &PatientForm::clinicalEditingChanged);

    // The call must succeed. Without a counter database the number comes from the workstation
    // alone.
    ASSERT_TRUE(rig.form.startNewExam());

    // The counter grows before the number is formed.
    EXPECT_EQ(rig.exam.examCounter(), 42);
    // Year 2024 followed by counter 42 in five digits.
    EXPECT_EQ(d.Exame.text(), QStringLiteral("202400042"));
    EXPECT_EQ(rig.texts.Edit02, QStringLiteral("202400042"));
    EXPECT_TRUE(d.ExamEditable);
    // The age and every measure start empty, not "0": a value not given stays empty everywhere.
    for (const QString& t :
         {d.Idade.text(),      d.Peso.text(),    d.Altura.text(),  d.IMC.text(),     d.Sistolica.text(),
          d.Diastolica.text(), d.CT.text(),      d.CHDL.text(),    d.CLDL.text(),    d.Trig.text(),
          d.Glic.text(),       rig.texts.Edit03, rig.texts.Edit06, rig.texts.Edit07, rig.texts.Edit19,
          rig.texts.Edit09,    rig.texts.Edit10, rig.texts.Edit04, rig.texts.Edit11, rig.texts.Edit05,
          rig.texts.Edit12,    rig.texts.Edit18})
        EXPECT_TRUE(t.isEmpty()) << t.toStdString();
    for (const QString& t :
         {d.UnidadeIdade.text(), d.MedSol.text(), d.CRMSol.text(), d.MedLaudo.text(), d.CRMLaudo.text(),
          d.Medicamentos.text(), d.Laudo.text(), d.Dados.text(), d.NomeColeta.text(), rig.texts.txtMedico,
          rig.texts.txtCRMSolicit, rig.texts.Edit17, rig.texts.Memo1, rig.texts.Memo2, rig.texts.sComboBox1})
        EXPECT_TRUE(t.isEmpty()) << t.toStdString();
    for (const auto& row : d.TabelaValores) {
        for (const auto& cell : row)
            EXPECT_TRUE(cell.isEmpty());
    }
    EXPECT_EQ(rig.exam.measurement().points, PointTable());
    EXPECT_TRUE(rig.exam.measurement().intervals[Interval::QT].isEmpty());
    // The identification, the dates, gain and the reporting physician's signature stay.
    EXPECT_EQ(d.Nome.text(), QStringLiteral("Maria Silva"));
    EXPECT_EQ(d.Nascimento.text(), QStringLiteral("01/02/1960"));
    EXPECT_EQ(d.DataColeta.text(), QStringLiteral("04/03/2024"));
    EXPECT_EQ(d.Ganho, 2);
    EXPECT_EQ(rig.texts.txtMedLaudo, QStringLiteral("Dra. Lia"));
    // The capture store, gain and filter start again.
    EXPECT_EQ(rig.selections.gainIndex(), 1);
    EXPECT_EQ(rig.samples.recordingSize(), 2);
    EXPECT_EQ(started.count(), 1);
    ASSERT_EQ(editing.count(), 1);
    // The single signal carries true, meaning clinical editing is on.
    EXPECT_TRUE(editing.front().front().toBool());
    EXPECT_TRUE(rig.form.controls().clinicalFields);
}

// Workstations sharing a server take their numbers from it, and never go below their own.
TEST(PatientForm, NewExamOnASharedServerTakesTheServersNumber)
{
    // The rig starts at counter 41. With the server attached, the number comes from the server
    // instead.
    FormRig rig;
    CounterServer server;
    rig.form.setCounterDatabase(&server);
    ASSERT_TRUE(rig.form.startNewExam());
    EXPECT_EQ(rig.exam.examCounter(), 501);
    EXPECT_EQ(rig.data().Exame.text(), QStringLiteral("202400501"));
    // Each new exam sends exactly one statement to the server.
    ASSERT_EQ(server.statements.size(), 1);

    // The server cannot be reached: the workstation's own next number, and the failure is told.
    server.down = true;
    // A failed server still gives a new exam. The result carries the failure, but the counter
    // moves on from 501 to the workstation's own 502.
    const Result<StorageFailure> counted = rig.form.startNewExam();
    ASSERT_FALSE(counted);
    EXPECT_EQ(counted.reason(), StorageFailure::ExamCounter);
    EXPECT_EQ(rig.exam.examCounter(), 502);
    EXPECT_EQ(rig.texts.Edit02, QStringLiteral("202400502"));
}

TEST(PatientForm, TickingThreePhrasesAndUntickingTheSecondRebuildsTheReport)
{
    FormRig rig;
    // Phrases are looked up by index into this fixed list.
    const QStringList& phrases = ReportPhrases::all();
    ASSERT_EQ(phrases.size(), ReportPhrases::kCount);
    rig.texts.Memo2 = QStringLiteral("Paciente agitado. ");
    QSignalSpy changed(&rig.form, &PatientForm::reportChanged);
    // Ticking appends each phrase and a line end to whatever the report already holds, so the
    // typed sentence stays in front and the phrases keep the order they were clicked.
    for (const int i : {182, 48, 14})
        rig.form.tickPhrase(i, true);
    EXPECT_EQ(rig.texts.Memo2, QStringLiteral("Paciente agitado. ") + phrases[182] + kCrLf + phrases[48] +
                                   kCrLf + phrases[14] + kCrLf);
    // Unticking rebuilds the report from the ticked phrases alone, in ascending index order: 14
    // before 182. The typed sentence is dropped.
    rig.form.tickPhrase(48, false);
    EXPECT_EQ(rig.texts.Memo2, phrases[14] + kCrLf + phrases[182] + kCrLf);
    // Three ticks and one untick.
    EXPECT_EQ(changed.count(), 4);

    // The hidden button unticks and keeps the report; "Limpa Laudo" empties it too.
    rig.form.untickPhrases();
    EXPECT_FALSE(rig.form.isTicked(14));
    EXPECT_EQ(rig.texts.Memo2, phrases[14] + kCrLf + phrases[182] + kCrLf);
    rig.form.tickPhrase(0, true);
    rig.form.clearReport();
    EXPECT_FALSE(rig.form.isTicked(0));
    EXPECT_TRUE(rig.texts.Memo2.isEmpty());
}

TEST(PatientForm, ALeftNumberFieldIsAlignedAndTheWeightAndHeightGiveTheBodyMassIndex)
{
    FormRig rig;
    // Writes the typed text through the field's pointer to a member of the texts, leaves the
    // field, and returns what the field then shows.
    const auto leave = [&](const char* control, const char* typed) {
        const PatientForm::NumberField* f = PatientForm::numberField(QString::fromLatin1(control));
        EXPECT_NE(f, nullptr) << control;
        if (!f)
            return QString();
        rig.texts.*f->text = QString::fromLatin1(typed);
        rig.form.numberFieldLeft(*f);
        return rig.texts.*f->text;
    };
    // Number fields are right-aligned to three characters.
    EXPECT_EQ(leave("Edit09", "7"), QStringLiteral("  7"));
    EXPECT_EQ(leave("Edit10", "120"), QStringLiteral("120"));
    EXPECT_EQ(leave("Edit04", ""), QString());            // an empty field stays empty, without an error
    // The age has a number field entry, but leaving it neither pads nor clears it.
    EXPECT_EQ(leave("Edit03", "7"), QStringLiteral("7")); // the age only filters its keys
    // The body mass index field is computed, not typed, so it has no number field.
    EXPECT_EQ(PatientForm::numberField(QStringLiteral("Edit19")), nullptr);

    // A zero is no measure: the field is left empty.
    EXPECT_EQ(leave("Edit12", "0"), QString());
    EXPECT_EQ(leave("Edit11", "000"), QString());

    leave("Edit06", "70");
    EXPECT_TRUE(rig.texts.Edit19.isEmpty()); // no height yet
    // 70 kg at 175 cm gives 70 / 1.75², which is 22.86. It is shown as " 22", so the fraction is
    // dropped, not rounded.
    EXPECT_EQ(leave("Edit07", "175"), QStringLiteral("175"));
    EXPECT_EQ(rig.texts.Edit19, QStringLiteral(" 22"));
    leave("Edit06", "5");
    leave("Edit07", "50");
    // 5 kg at 50 cm gives 5 / 0.25, which is 20.
    EXPECT_EQ(rig.texts.Edit19, QStringLiteral(" 20"));
    // Leaving the weight computes it again; without a height there is no index.
    leave("Edit06", "90");
    // 90 kg at 50 cm gives 90 / 0.25, which is 360, filling all three places.
    EXPECT_EQ(rig.texts.Edit19, QStringLiteral("360"));
    EXPECT_EQ(leave("Edit07", "0"), QString());
    EXPECT_TRUE(rig.texts.Edit19.isEmpty());
}

TEST(PatientForm, AgeComesFromTheDateOfBirthAndToday)
{
    FormRig rig;
    const QDate today = rig.clock.now().date();
    const struct
    {
        int daysAgo;
        const char* age;
        const char* unit;
    } cases[] = {{400, "1", "Ano(s)"}, {45, "1", "Mês(es)"}, {20, "20", "Dia(s)"}, {364, "12", "Mês(es)"}};
    for (const auto& c : cases) {
        rig.texts.dtEdit = shortDateText(today.addDays(-c.daysAgo));
        rig.form.computeAgeFromBirthDate();
        EXPECT_EQ(rig.texts.Edit03, QString::fromLatin1(c.age)) << c.daysAgo;
        EXPECT_EQ(rig.texts.sComboBox1, QString::fromUtf8(c.unit)) << c.daysAgo;
    }
}

TEST(PatientForm, ActivationAppliesTheTableAndSigns)
{
    FormRig rig;
    // The user's name and CRM are what activation writes into the report signature.
    rig.form.setUser({true, 3, QStringLiteral("Dra. Lia"), QStringLiteral("CRM-1234")});
    rig.form.setNewExam(true);
    rig.texts.txtMedLaudo = QStringLiteral("Dr. Rui");
    rig.texts.Memo2 = QStringLiteral("Ritmo sinusal\r\n");
    QSignalSpy editing(&rig.form, &PatientForm::clinicalEditingChanged);
    // Another physician's report on a new exam: record and save, signed by the user.
    const ReportAccess a = rig.form.activate();
    // A new exam whose report names another physician is signed by the user, and the signature
    // fields are overwritten.
    EXPECT_TRUE(a.sign);
    EXPECT_EQ(rig.texts.txtMedLaudo, QStringLiteral("Dra. Lia"));
    EXPECT_EQ(rig.texts.txtCRM, QStringLiteral("CRM-1234"));
    EXPECT_FALSE(rig.data().ExamEditable);
    EXPECT_TRUE(rig.data().RecordingAllowed);
    // The first and last controls are enabled on an editable new exam.
    const PatientForm::Controls open{true, false, false, false, false, true};
    EXPECT_EQ(rig.form.controls(), open);
    ASSERT_EQ(editing.count(), 1);
    EXPECT_TRUE(editing.front().front().toBool());

    // Viewed only: nothing may change and nothing is recorded.
    rig.data().ViewOnly = true;
    // A second activation on the same form, now for viewing only.
    rig.form.activate();
    const PatientForm::Controls closed{false, false, false, false, false, false};
    EXPECT_EQ(rig.form.controls(), closed);
    EXPECT_FALSE(rig.data().ExamEditable);
    EXPECT_FALSE(rig.data().RecordingAllowed);
    // The latest editing signal turns clinical editing off.
    EXPECT_FALSE(editing.back().front().toBool());
}

TEST(PatientForm, SaveIsRefusedForADateAfterTodayAndTakesTheWindowFieldsOtherwise)
{
    FormRig rig;
    ExamData& d = rig.data();
    rig.texts.Edit03 = QStringLiteral(" 54");
    // The birth date is typed with blanks around it, so the test can check that the save trims it.
    rig.texts.dtEdit = QStringLiteral(" 01/02/1960 ");
    // The report is one character over the 500 that the save keeps.
    rig.texts.Memo2 = QString(501, QLatin1Char('x'));
    const struct
    {
        const char* collected;
        const char* reported;
        bool refused;
    } cases[] = {
        {"06/03/2024", "", true}, {"05/03/2024", "06/03/2024", true}, {"05/03/2024", "05/03/2024", false},
        {"", "", false},          {"01/01/2020", "", false},
    };
    for (const auto& c : cases) {
        d.DataColeta = QString::fromLatin1(c.collected);
        d.DataLaudo = QString::fromLatin1(c.reported);
        // Reset on every case, so a refusal can be seen as leaving the age untouched.
        d.Idade = QStringLiteral("0");
        // No database is passed, so an accepted save can only fail to store.
        const std::optional<FilingResult> saved = rig.form.saveFromPatientWindow(nullptr);
        EXPECT_EQ(!saved.has_value(), c.refused) << c.collected << " " << c.reported;
        if (c.refused) {
            EXPECT_EQ(d.Idade.text(), QStringLiteral("0")); // nothing taken
            continue;
        }
        // Without a database nothing is stored, and the save counts as refused.
        ASSERT_FALSE(*saved);
        EXPECT_EQ(saved->reason(), StorageFailure::NoConnection);
        EXPECT_TRUE(d.SaveAborted);
        // The age is taken as typed, blanks included, while the birth date is trimmed.
        EXPECT_EQ(d.Idade.text(), QStringLiteral(" 54")); // as typed
        EXPECT_EQ(d.Nascimento.text(), QStringLiteral("01/02/1960"));
        EXPECT_EQ(d.Laudo.size(), 500);
        EXPECT_EQ(rig.texts.patientMenuCaption, QStringLiteral("    Paciente  :  "));
    }
}

// An exam opened for viewing shows the phrases its report was written with ticked (the stored
// report loses the line end and blanks after its last phrase); a line typed by hand ticks nothing.
TEST(PatientForm, AnExamOpenedForViewingShowsThePhrasesItsReportWasWrittenWith)
{
    FormRig rig;
    const QStringList& phrases = ReportPhrases::all();
    rig.data().ViewOnly = true;
    // The last phrase is trimmed, as a stored report is. The typed line between the phrases must
    // match no phrase.
    rig.texts.Memo2 = phrases[182] + kCrLf + QStringLiteral("Observação digitada") + kCrLf + phrases[48] +
                      kCrLf + phrases[14].trimmed();
    // Asks windowTextsReplaced to reset the ticks from the new texts.
    rig.texts.uncheckReportPhrases = true;
    rig.form.windowTextsReplaced();
    std::vector<int> ticked;
    for (int i = 0; i < ReportPhrases::kCount; ++i)
        if (rig.form.isTicked(i))
            ticked.push_back(i);
    // Ticks are collected in ascending index order, whatever order the phrases appear in the
    // report.
    EXPECT_EQ(ticked, (std::vector<int>{14, 48, 182}));
}

TEST(PatientForm, ARestoredExamStartsWithEveryPhraseUnticked)
{
    FormRig rig;
    // Tick left over from before the texts are replaced.
    rig.form.tickPhrase(3, true);
    rig.texts.uncheckReportPhrases = true;
    QSignalSpy texts(&rig.form, &PatientForm::textsChanged);
    rig.form.windowTextsReplaced();
    EXPECT_FALSE(rig.form.isTicked(3));
    // The flag is consumed, and one textsChanged signal reports the reset.
    EXPECT_FALSE(rig.texts.uncheckReportPhrases);
    EXPECT_EQ(texts.count(), 1);
}

} // namespace
} // namespace quorvex
