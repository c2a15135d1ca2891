/*
 * Tests for PatientRegistry and DeletionRules, run once on SQLite and once on Postgres against a
 * DatabaseFixture whose database can be told to fail statements containing a given text. SetUp
 * builds the data module, an ExamStore over the main window's open exam and capture samples, and
 * the registry over both. Both clocks are fixed at kNow, and new exams are started through a
 * PatientForm, so the counter goes from 41 to 42. Helpers insert patients and users with raw SQL
 * and file exams through the store. Each test then calls one registry action and checks the open
 * exam, window texts, navigation flags, signals, messages and table row counts.
 */
#include "storage/databasefixture.h"
// The test device's frames (after the fixture: their namespace is also called testing).
#include "acquisition/capturepipeline.h"
#include "acquisition/gainfilterstatus.h"
#include "acquisition/linkrig.h"
#include "app/core/deletionrules.h"
#include "app/core/examnavigation.h"
#include "app/core/openexam.h"
#include "app/core/patientform.h"
#include "app/core/patientregistry.h"
#include "fakes/fakeclock.h"
#include "fakes/fakemessagesink.h"
#include "fakes/fakeserialport.h"
#include "storage/clinicstore.h"
#include "storage/examstore.h"
#include "storage/examwindowtexts.h"
#include "users/sessionstate.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

namespace quorvex {
namespace {

// Today for the store and the registry. All ages and date checks are computed against this day.
const QDateTime kNow(QDate(2024, 3, 5), QTime(10, 20, 30));

// The registry's rules over one database, with the open exam of a main window around them.
class PatientRegistryTest : public DatabaseFixture
{
protected:
    void SetUp() override
    {
        DatabaseFixture::SetUp();
        // Without a usable module the rest of SetUp would dereference nothing, so it stops here.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Also gives the failing database, so tests can make statements fail on demand.
        m_module = openModule(&m_failing);
        ASSERT_TRUE(m_module);
        m_store = std::make_unique<ExamStore>(*m_module, m_exam.data(), m_exam.measurement(), samples(),
                                              m_texts, m_messages);
        m_store->setClock([] { return kNow; });
        // Recordings that the store restores are loaded into the capture pipeline, which is how an
        // opened exam refills the samples.
        m_store->setRecordingLoader(
            [this](const std::optional<domain::Recording>& r) { m_capture.loadRecording(r); });
        // Takes raw pointers to the module and store, so it must be built after them.
        m_registry = std::make_unique<PatientRegistry>(m_module.get(), m_store.get(), m_exam, samples(),
                                                       m_session, m_navigation, m_texts, m_messages);
        m_registry->setClock([] { return kNow; });
        // includeExam goes through the form, so its number and clearing follow
        // PatientForm::startNewExam.
        m_registry->setNewExamStarter([this] { return m_form.startNewExam(); });
        m_session.loggedIn = true;
    }
    LeadSamples& samples() { return m_capture.samplesForTesting(); }

    qint64 addPatient(const QString& name, const QString& birth = QStringLiteral("2023-02-04"))
    {
        const SqlResult r = m_module->database().exec(
            QStringLiteral(
                "INSERT INTO \"Cadastro\" (\"Nome\", \"Nascimento\", \"Sexo\", \"CPF\") VALUES (?, ?, ?, ?) "
                "RETURNING \"idPaciente\""),
            {name, birth, QStringLiteral("Fem."), QStringLiteral("123.456.789-09")});
        EXPECT_TRUE(r.ok) << m_module->database().lastError().toStdString();
        // -1 on failure, after the EXPECT has already marked the test failed.
        return r.ok ? r.rows.first().value(0).toLongLong() : -1;
    }
    // An exam of the patient with a recording of valid frames, filed as an exam file would be.
    void fileExam(const QString& name, const QString& number, const QString& reportingPhysician = {})
    {
        ExamData& e = m_exam.data();
        e = ExamData();
        e.Nome = name;
        e.Exame = number;
        e.Idade = QStringLiteral("40");
        e.Peso = QStringLiteral("70");
        e.Altura = QStringLiteral("170");
        e.DataColeta = QStringLiteral("04/03/2024");
        e.HoraColeta = QStringLiteral("09:15:42");
        e.CarimboColeta = e.HoraColeta;
        e.Ganho = 1;
        e.MedLaudo = reportingPhysician;
        m_store->showExamData();
        m_texts.Memo2 = reportingPhysician.isEmpty() ? QString() : QStringLiteral("Ritmo sinusal normal.");
        samples().resetForAcquisition();
        // 600 frames, more than the 500 that the opening tests require back.
        for (int n = 0; n < 600; ++n) {
            const auto frame = testing::colonFrame(0, 0x32, testing::frameSamples(n));
            samples().storeHistory(frame.data(), frame.size());
        }
        const FilingResult filed = m_store->importExam();
        // Only an exam actually stored counts. A skip or a failure stops the test, with the
        // store's message.
        ASSERT_TRUE(filed && filed.value() == ExamFiling::Stored) << storageMessage(filed).toStdString();
        // Messages cleared, so later checks see only those from the action under test.
        m_messages.shown.clear();
    }
    void addUser(const QString& name)
    {
        ASSERT_TRUE(
            m_module->database()
                .exec(QStringLiteral(
                          "INSERT INTO \"Usuarios\" (\"Nome\", \"Perfil\", \"Login\") VALUES (?, ?, ?)"),
                      {name, QStringLiteral("Médico"), name.toLower()})
                .ok);
    }
    qint64 count(const char* table)
    {
        const SqlResult r = m_module->database().exec(
            QStringLiteral("SELECT count(*) FROM \"%1\"").arg(QLatin1String(table)));
        return r.ok ? r.rows.first().value(0).toLongLong() : -1;
    }
    QString currentPatient() { return m_registry->currentPatientName(); }
    // The registry as it opens: tables open, the first patient current.
    void activate()
    {
        m_registry->activate();
        ASSERT_TRUE(m_module->TPaciente().isActive());
    }
    void select(const QString& name)
    {
        // Makes the named patient the current one, and fails the test if there is no such patient.
        ASSERT_EQ(m_module->TPaciente().locate(QStringLiteral("Nome"), name), DataTable::Lookup::Found)
            << name.toStdString();
    }

    std::unique_ptr<DataModule> m_module;
    FailingDatabase* m_failing = nullptr;
    // Counter 41, so the first new exam is numbered 42.
    OpenExam m_exam{kNow.date(), 41};
    CapturePipeline m_capture;
    SessionState m_session;
    ExamNavigation m_navigation;
    ExamWindowTexts m_texts;
    FakeMessageSink m_messages;
    FakeSerialPort m_port;
    FakeClock m_clock;
    // m_selections and m_form use members declared above them. Keep this order, since members are
    // built in declaration order. The reverse destruction order also removes the registry and
    // store before the module they point to.
    GainFilterStatus m_selections{m_port, m_clock, m_capture.status()};
    PatientForm m_form{m_exam, m_texts, m_capture, m_selections, m_clock};
    // Built in SetUp, after the module exists.
    std::unique_ptr<ExamStore> m_store;
    std::unique_ptr<PatientRegistry> m_registry;
};

TEST_P(PatientRegistryTest, TheSearchFindsTheFirstNameThatBeginsWithTheText)
{
    // Inserted out of order. The registry opens on Ana Costa, the first name alphabetically.
    for (const char* name : {"Zilda Moura", "Maria Souza", "Marcos Lima", "Mariana Reis", "Ana Costa"})
        addPatient(QString::fromUtf8(name));
    activate();
    EXPECT_EQ(currentPatient(), QStringLiteral("Ana Costa"));
    const struct
    {
        const char* typed;
        const char* found;
    } cases[] = {
        {"M", "Marcos Lima"},
        {"Mar", "Marcos Lima"},
        {"Mari", "Maria Souza"},
        {"Maria", "Maria Souza"},
        {"Marian", "Mariana Reis"},
        {"Z", "Zilda Moura"},
        // Nothing matches: the registry stays where it was.
        {"Mx", "Zilda Moura"},
        {"", "Ana Costa"},
    };
    // Cases run in order on one registry. A failed search keeps the patient found by the case
    // before it.
    for (const auto& c : cases) {
        m_registry->searchPatient(QString::fromUtf8(c.typed));
        EXPECT_EQ(currentPatient(), QString::fromUtf8(c.found)) << c.typed;
    }
}

TEST_P(PatientRegistryTest, TheGridRuleDecidesEditingAtEveryClick)
{
    addPatient(QStringLiteral("Maria Souza"));
    // Exam 1 has no reporting physician. Exam 2 is reported by Dra. Ana, who is also the session
    // user below.
    fileExam(QStringLiteral("Maria Souza"), QStringLiteral("202400001"));
    fileExam(QStringLiteral("Maria Souza"), QStringLiteral("202400002"), QStringLiteral("Dra. Ana"));
    activate();
    select(QStringLiteral("Maria Souza"));
    DataTable& exams = m_module->TExames();
    const struct
    {
        ProfileLevel level;
        const char* exam;
        bool editable;
    } cases[] = {
        {ProfileLevel::Admin, "202400001", false},        {ProfileLevel::OtherProfile, "202400001", true},
        {ProfileLevel::OtherProfile, "202400002", false}, {ProfileLevel::Medico, "202400002", true},
        {ProfileLevel::Master, "202400002", true},
    };
    m_session.userName = QStringLiteral("Dra. Ana");
    for (const auto& c : cases) {
        m_session.profileLevel = c.level;
        m_registry->setRights(registryRightsFor(c.level));
        ASSERT_EQ(exams.locate(QStringLiteral("Exame"), QString::fromLatin1(c.exam)),
                  DataTable::Lookup::Found);
        // The rule is applied to whichever exam row is current, and its answer is also stored in
        // rights().editExam.
        EXPECT_EQ(m_registry->applyExamGridRule(), c.editable) << int(c.level) << c.exam;
        EXPECT_EQ(m_registry->rights().editExam, c.editable);
    }
}

TEST_P(PatientRegistryTest, OnlyARegisteredUserAddsPatients)
{
    activate();
    // The users table is still empty, so any registration is refused.
    m_session.userRegistration = 7;
    const Result<UsersFailure> noUsers = m_registry->includePatient();
    ASSERT_FALSE(noUsers);
    EXPECT_EQ(
        usersMessage(noUsers),
        QStringLiteral("Favor incluir cadastro de um usuário antes de começar a inclusão de pacientes"));

    addUser(QStringLiteral("Ana"));
    // A user now exists, but registration -1 is refused.
    m_session.userRegistration = -1;
    const Result<UsersFailure> builtIn = m_registry->includePatient();
    ASSERT_FALSE(builtIn);
    EXPECT_EQ(usersMessage(builtIn),
              QStringLiteral("Usuário não permitido , favor utilizar usuário cadastrado"));

    m_session.userRegistration = 7;
    m_texts.txtNome = QStringLiteral("antigo");
    QSignalSpy caption(m_registry.get(), &PatientRegistry::patientMenuChanged);
    ASSERT_TRUE(m_registry->includePatient());
    EXPECT_TRUE(m_exam.returnToPatientData());
    EXPECT_TRUE(m_texts.txtNome.isEmpty());
    // A new patient starts with empty fields, CPF and birth date showing only their masks.
    EXPECT_EQ(m_texts.txtCPF, QStringLiteral("   .   .   -  "));
    EXPECT_EQ(m_texts.txtNascimento, QStringLiteral("  /  /    "));
    ASSERT_EQ(caption.size(), 1);
    EXPECT_EQ(caption.front().front().toString(),
              QStringLiteral("    Paciente  :  Novo paciente ,favor preencher dados."));

    // Only a Master sees the mandatory-field switches.
    for (const ProfileLevel level : {ProfileLevel::Master, ProfileLevel::Maintenance, ProfileLevel::Admin}) {
        m_session.profileLevel = level;
        EXPECT_EQ(m_registry->showsMandatorySwitches(), level == ProfileLevel::Master);
    }
}

TEST_P(PatientRegistryTest, PatientsAndExamsAreDeletedAfterTheirConfirmation)
{
    activate();
    // With no patients every action is refused by message, before any question.
    EXPECT_EQ(usersMessage(m_registry->deletePatient()), QStringLiteral("Sem paciente para excluir"));
    EXPECT_EQ(usersMessage(m_registry->deleteExam()), QStringLiteral("Todos exames já foram excluidos"));
    EXPECT_EQ(usersMessage(m_registry->editPatient()), QStringLiteral("Favor incluir um paciente"));

    addPatient(QStringLiteral("Maria Souza"));
    fileExam(QStringLiteral("Maria Souza"), QStringLiteral("202400001"));
    addPatient(QStringLiteral("Joana Dias"));
    select(QStringLiteral("Maria Souza"));

    // A patient with exams is never even asked about.
    EXPECT_EQ(usersMessage(m_registry->deletePatient()),
              QStringLiteral("Limpar todos os exames antes da exclusão do paciente"));
    EXPECT_TRUE(m_messages.questions.isEmpty());

    // Questions take the answers in order. The first exam deletion is declined and the second is
    // confirmed.
    m_messages.answers = {false, true};
    ASSERT_TRUE(m_registry->deleteExam());
    EXPECT_EQ(count("Paciente"), 1);
    ASSERT_TRUE(m_registry->deleteExam());
    EXPECT_EQ(count("Paciente"), 0);
    EXPECT_EQ(m_messages.questions,
              QStringList(2, QStringLiteral("Confirmação de Exclusão: Confirma exclusão do Exame ?")));

    m_messages.questions.clear();
    m_messages.answers = {false, true};
    ASSERT_TRUE(m_registry->deletePatient());
    // Declined, so both patients remain.
    EXPECT_EQ(count("Cadastro"), 2);
    ASSERT_TRUE(m_registry->deletePatient());
    // Maria lost her exam above, so a confirmed deletion now removes a patient.
    EXPECT_EQ(count("Cadastro"), 1);
    EXPECT_EQ(m_messages.questions,
              QStringList(2, QStringLiteral("Confirmação de Exclusão: Confirma exclusão do Paciente ?")));
}

TEST_P(PatientRegistryTest, DeletionsRefusedOrFailedDeleteNothingAndSayWhy)
{
    const qint64 maria = addPatient(QStringLiteral("Maria Souza"));
    const qint64 joana = addPatient(QStringLiteral("Joana Dias"));
    // The exam row is inserted directly for Maria only, so Joana has none.
    ASSERT_TRUE(
        m_module->database()
            .exec(QStringLiteral("INSERT INTO \"Paciente\" (\"idPaciente\", \"Exame\") VALUES (?, ?)"),
                  {maria, QStringLiteral("202400001")})
            .ok);
    const qint64 exam = m_module->database()
                            .exec(QStringLiteral("SELECT \"Registro\" FROM \"Paciente\""))
                            .rows.first()
                            .value(0)
                            .toLongLong();
    ClinicStore store(m_module->database());
    DeletionRules rules(store, m_messages);
    const struct
    {
        const char* what;
        const char* failOn;
        std::function<ResultOf<bool, UsersFailure>()> run;
        UsersFailure reason;
        int asked;
    } cases[] = {
        {"no patient", "", [&] { return rules.deletePatient(std::nullopt); }, UsersFailure::NoPatientToDelete,
         0},
        {"no exam", "", [&] { return rules.deleteExam(std::nullopt); }, UsersFailure::NoExamToDelete, 0},
        {"with exams", "", [&] { return rules.deletePatient(domain::PatientId{maria}); },
         UsersFailure::PatientHasExams, 0},
        {"count fails", "SELECT", [&] { return rules.deletePatient(domain::PatientId{joana}); },
         UsersFailure::PatientTable, 0},
        {"patient row", "DELETE", [&] { return rules.deletePatient(domain::PatientId{joana}); },
         UsersFailure::PatientTable, 1},
        {"exam row", "DELETE", [&] { return rules.deleteExam(domain::ExamId{exam}); },
         UsersFailure::ExamTable, 1},
    };
    for (const auto& c : cases) {
        m_messages.questions.clear();
        // Only statements containing this text fail, and it is cleared before count() runs its own
        // SELECT.
        m_failing->failOn = QString::fromLatin1(c.failOn);
        const ResultOf<bool, UsersFailure> r = c.run();
        m_failing->failOn.clear();
        ASSERT_FALSE(r) << c.what;
        EXPECT_EQ(r.reason(), c.reason) << c.what;
        if (*c.failOn) {
            // The failing database's error text is carried as the failure's detail.
            EXPECT_EQ(r.detail(), QStringLiteral("falha provocada")) << c.what;
        }
        EXPECT_EQ(m_messages.questions.size(), c.asked) << c.what;
        // Whatever the case, both tables keep their rows.
        EXPECT_EQ(count("Cadastro"), 2) << c.what;
        EXPECT_EQ(count("Paciente"), 1) << c.what;
    }
    // Declined: nothing deleted, and no failure.
    m_messages.answers = {false};
    const ResultOf<bool, UsersFailure> declined = rules.deleteExam(domain::ExamId{exam});
    ASSERT_TRUE(declined);
    // A declined question is a success whose value is false, so nothing is deleted and nothing
    // failed.
    EXPECT_FALSE(declined.value());
    EXPECT_EQ(count("Paciente"), 1);
}

TEST_P(PatientRegistryTest, APatientGivenAnExamElsewhereWhileTheQuestionIsOpenIsKept)
{
    const qint64 maria = addPatient(QStringLiteral("Maria Souza"));
    activate();
    // Another workstation files an exam for her while the user reads the question.
    m_messages.whileAsking = [&] {
        ASSERT_TRUE(
            m_module->database()
                .exec(QStringLiteral("INSERT INTO \"Paciente\" (\"idPaciente\", \"Exame\") VALUES (?, ?)"),
                      {maria, QStringLiteral("202400009")})
                .ok);
    };
    const Result<UsersFailure> r = m_registry->deletePatient();
    ASSERT_FALSE(r);
    // The exam count is checked again after the answer, so the patient is kept despite the one
    // question asked.
    EXPECT_EQ(r.reason(), UsersFailure::PatientHasExams);
    EXPECT_EQ(m_messages.questions.size(), 1);
    EXPECT_EQ(count("Cadastro"), 1);
    EXPECT_EQ(count("Paciente"), 1);
}

TEST_P(PatientRegistryTest, ANewExamGetsTheNextNumberAndGoesToThePatientWindow)
{
    // Refused while there is no patient at all.
    EXPECT_EQ(usersMessage(m_registry->includeExam()), QStringLiteral("Favor incluir um Paciente"));
    // Born 400 days before today.
    addPatient(QStringLiteral("Maria Souza"), kNow.date().addDays(-400).toString(Qt::ISODate));
    activate();
    m_texts.Memo2 = QStringLiteral("laudo antigo");
    // A stale collection stamp and report, which the new exam must clear.
    m_exam.data().CarimboColeta = QStringLiteral("04/03/2024");
    QSignalSpy windowDue(m_registry.get(), &PatientRegistry::patientWindowDue);
    QSignalSpy closing(m_registry.get(), &PatientRegistry::closeRequested);
    ASSERT_TRUE(m_registry->includeExam());

    const ExamData& e = m_exam.data();
    EXPECT_EQ(m_exam.examCounter(), 42);
    EXPECT_EQ(e.Exame.text(), QStringLiteral("202400042"));
    EXPECT_EQ(m_texts.Edit02, QStringLiteral("202400042"));
    EXPECT_EQ(e.Nome.text(), QStringLiteral("Maria Souza"));
    EXPECT_EQ(e.idPaciente, m_module->TPaciente().currentKey());
    EXPECT_TRUE(e.ExamEditable);
    EXPECT_FALSE(e.ViewOnly);
    EXPECT_TRUE(e.CarimboColeta.isEmpty());
    EXPECT_TRUE(m_texts.Memo2.isEmpty());
    EXPECT_TRUE(m_texts.uncheckReportPhrases);
    // Born 400 days before today gives 1 in years.
    EXPECT_EQ(m_texts.Edit03, QStringLiteral("1"));
    EXPECT_EQ(m_texts.sComboBox1, QStringLiteral("Ano(s)"));
    EXPECT_TRUE(m_texts.Edit06.isEmpty()); // a measure not given is empty, not "0"
    EXPECT_EQ(m_exam.origin(), 10);
    EXPECT_TRUE(m_exam.returnToPatientData());
    EXPECT_TRUE(m_navigation.newExam);
    EXPECT_TRUE(m_navigation.clinicalEditing);
    // The capture store is emptied for the new recording.
    EXPECT_EQ(samples().count(), 0);
    EXPECT_EQ(windowDue.size(), 1);
    EXPECT_EQ(closing.size(), 1);
    // The registry closes because an exam was opened.
    EXPECT_EQ(m_registry->closeReason(), RegistryCloseReason::ExamOpened);
}

TEST_P(PatientRegistryTest, ADateOfBirthAfterTodayGivesTheNewExamNoAge)
{
    // A mistyped year puts the birth 400 days after today: the age is 0 days, as the patient
    // window computes it, never a negative number.
    addPatient(QStringLiteral("Maria Souza"), kNow.date().addDays(400).toString(Qt::ISODate));
    activate();
    ASSERT_TRUE(m_registry->includeExam());
    // An age is never negative. A birth date after today gives 0 days.
    EXPECT_EQ(m_texts.Edit03, QStringLiteral("0"));
    EXPECT_EQ(m_texts.sComboBox1, QStringLiteral("Dia(s)"));
}

TEST_P(PatientRegistryTest, AStoredExamOpensForViewingOrEditing)
{
    addPatient(QStringLiteral("Maria Souza"));
    activate();
    // The message depends on whether the exam would be edited or only viewed.
    EXPECT_EQ(usersMessage(m_registry->openExam(true)), QStringLiteral("Não existe exame para editar"));
    EXPECT_EQ(usersMessage(m_registry->openExam(false)), QStringLiteral("Não existe exame para visualizar"));

    fileExam(QStringLiteral("Maria Souza"), QStringLiteral("202400007"));
    for (const bool editing : {false, true}) {
        // Open exam and samples cleared, so everything checked afterwards comes from the stored
        // exam.
        m_exam.data() = ExamData();
        samples().resetForAcquisition();
        select(QStringLiteral("Maria Souza"));
        // Set so the test can see the opening clear it.
        m_navigation.newExam = true;
        QSignalSpy windowDue(m_registry.get(), &PatientRegistry::patientWindowDue);
        ASSERT_TRUE(m_registry->openExam(editing));
        EXPECT_EQ(m_exam.data().Exame.text(), QStringLiteral("202400007"));
        EXPECT_EQ(m_exam.data().ViewOnly, !editing);
        EXPECT_FALSE(m_navigation.newExam);
        EXPECT_EQ(m_exam.origin(), 10);
        // The filed frames come back through the recording loader.
        EXPECT_GT(samples().count(), 500);
        EXPECT_EQ(windowDue.size(), 1);
        EXPECT_EQ(m_registry->closeReason(), RegistryCloseReason::ExamOpened);
    }
}

TEST_P(PatientRegistryTest, PrintingRestoresTheExamForThePrintPanel)
{
    activate();
    EXPECT_EQ(usersMessage(m_registry->print()), QStringLiteral("Sem dados para impressão"));
    // Added after the first activate, so the registry is activated again to see the patient.
    addPatient(QStringLiteral("Maria Souza"), kNow.date().addDays(-45).toString(Qt::ISODate));
    activate();
    select(QStringLiteral("Maria Souza"));
    // A patient without exams has nothing to print.
    EXPECT_EQ(usersMessage(m_registry->print()), QStringLiteral("Sem dados para impressão"));

    fileExam(QStringLiteral("Maria Souza"), QStringLiteral("202400007"));
    select(QStringLiteral("Maria Souza"));
    QSignalSpy printDue(m_registry.get(), &PatientRegistry::printPanelDue);
    m_exam.setReturnToPatientData(true);
    ASSERT_TRUE(m_registry->print());
    EXPECT_EQ(printDue.size(), 1);
    EXPECT_FALSE(m_exam.returnToPatientData());
    EXPECT_FALSE(m_exam.data().ExamEditable);
    EXPECT_TRUE(m_exam.data().ViewOnly);
    EXPECT_FALSE(m_navigation.clinicalEditing);
    EXPECT_EQ(m_exam.origin(), 10);
    // Born 45 days before today gives 1 in months.
    EXPECT_EQ(m_texts.Edit03, QStringLiteral("1"));
    EXPECT_EQ(m_texts.sComboBox1, QStringLiteral("Mês(es)"));
    EXPECT_EQ(m_registry->closeReason(), RegistryCloseReason::ExamOpened);
}

TEST_P(PatientRegistryTest, ExportsRestoreTheSelectedExamBeforeTheFileIsChosen)
{
    QSignalSpy examFile(m_registry.get(), &PatientRegistry::examFileWriteDue);
    QSignalSpy standard(m_registry.get(), &PatientRegistry::standardExportDue);
    activate();
    // With no patient, the data export stops with a message and no signal.
    m_registry->exportData();
    EXPECT_EQ(m_messages.shown,
              QStringList{QStringLiteral("Favor utilizar tecla Novo Paciente na primeira vez")});
    addPatient(QStringLiteral("Maria Souza"));
    activate();
    select(QStringLiteral("Maria Souza"));
    m_messages.shown.clear();
    // Without an exam the open exam would be written under this patient's name.
    m_registry->exportExam();
    EXPECT_EQ(m_messages.shown, QStringList{QStringLiteral("Não existe exame para exportar")});
    EXPECT_EQ(examFile.size() + standard.size(), 0);

    fileExam(QStringLiteral("Maria Souza"), QStringLiteral("202400007"));
    // The open exam is cleared, so the exported exam must come from the stored one.
    m_exam.data() = ExamData();
    select(QStringLiteral("Maria Souza"));
    m_registry->exportData();
    m_registry->exportExam();
    EXPECT_EQ(examFile.size(), 1);
    EXPECT_EQ(standard.size(), 1);
    // Both exports left the selected stored exam open before their signals asked for a file.
    EXPECT_EQ(m_exam.data().Exame.text(), QStringLiteral("202400007"));
    EXPECT_EQ(m_exam.data().Nome.text(), QStringLiteral("Maria Souza"));
    EXPECT_TRUE(m_messages.shown.isEmpty());
}

TEST_P(PatientRegistryTest, AUserIsChosenForChangeOrDeletion)
{
    QString search;
    ASSERT_TRUE(m_registry->usersTabActivated());
    // With no users, choosing one fails with an empty search.
    EXPECT_EQ(m_registry->chooseUser(false, search).reason(), UsersFailure::UserSearchEmpty);
    addUser(QStringLiteral("Dr. Beto"));
    addUser(QStringLiteral("Dra. Ana"));
    // Closed so the next activation reopens the table and sees the two users just added.
    m_module->TUsuario().close();
    ASSERT_TRUE(m_registry->usersTabActivated());
    ASSERT_TRUE(m_registry->searchUser(QStringLiteral("Dra")));
    const ResultOf<UserChoice, UsersFailure> change = m_registry->chooseUser(false, search);
    ASSERT_TRUE(change);
    EXPECT_EQ(change.value().mode, UserMode::Alteracao);
    // The chosen user's name is written back into the search text.
    EXPECT_EQ(search, QStringLiteral("Dra. Ana"));
    ASSERT_TRUE(change.value().user);
    EXPECT_EQ(change.value().user->value, m_module->TUsuario().currentKey());
    // Asking for deletion instead of change gives the Exclusao mode.
    EXPECT_EQ(m_registry->chooseUser(true, search).value().mode, UserMode::Exclusao);
}

TEST_P(PatientRegistryTest, LogoutAndLeavingSayWhyTheRegistryCloses)
{
    activate();
    // Origin and return flag are set so the logout can be seen clearing them.
    m_exam.setOrigin(OpenExam::kFromRegistry);
    m_exam.setReturnToPatientData(true);
    QSignalSpy caption(m_registry.get(), &PatientRegistry::userMenuChanged);
    m_registry->logout();
    EXPECT_FALSE(m_session.loggedIn);
    EXPECT_EQ(m_exam.origin(), 0);
    EXPECT_FALSE(m_exam.returnToPatientData());
    EXPECT_EQ(m_registry->closeReason(), RegistryCloseReason::Logout);
    ASSERT_EQ(caption.size(), 1);
    EXPECT_EQ(caption.front().front().toString(), QStringLiteral("Usuário : Login"));

    m_registry->activate();
    // A later activation resets the close reason to leaving the program, and leave keeps it.
    EXPECT_EQ(m_registry->closeReason(), RegistryCloseReason::LeaveProgram);
    m_registry->leave();
    EXPECT_EQ(m_registry->closeReason(), RegistryCloseReason::LeaveProgram);
}

TEST_P(PatientRegistryTest, TablesThatCannotBeOpenedAreTold)
{
    m_module->TPaciente().close();
    m_module->TExames().close();
    // Both tables are closed and every SELECT fails, so activation must try to reopen them.
    m_failing->failOn = QStringLiteral("SELECT");
    m_registry->activate();
    // Only one message is shown, and it names the patient table. The patient table stays inactive
    // while the exams table ends active.
    ASSERT_EQ(m_messages.shown.size(), 1);
    EXPECT_TRUE(m_messages.shown.front().startsWith(QStringLiteral("Erro Banco de dados : Tabela Paciente")));
    EXPECT_FALSE(m_module->TPaciente().isActive());
    EXPECT_TRUE(m_module->TExames().isActive());
}

// Each test runs once per engine, with names taken from engineName.
INSTANTIATE_TEST_SUITE_P(Engines, PatientRegistryTest,
                         ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres), engineName);

} // namespace
} // namespace quorvex
