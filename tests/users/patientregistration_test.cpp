/*
 * Drives PatientRegistration against a real ExamStore on each engine the fixture offers. Tests
 * fill the window texts the registration reads, call savePatient in inclusion or change mode, and
 * check four things: the result, the focus chosen for a refusal, the menu caption, and the
 * questions and messages recorded by m_messages. They then count rows in the Cadastro table.
 * Validation runs in a fixed order under four switches from mandatory(). Homonyms and repeated
 * CPFs are judged against the database and the patient the registry shows, and a failing INSERT is
 * told as a message rather than returned as a refusal.
 */
#include "capture/leadsamples.h"
#include "measurement/measurementset.h"
#include "storage/examdata.h"
#include "storage/examstore.h"
#include "storage/examwindowtexts.h"
#include "users/patientregistration.h"
#include "usersfixture.h"

namespace quorvex {
namespace {

class PatientRegistrationTest : public UsersFixture
{
protected:
    // The store and the registration are built over the fixture's exam, texts and messages, and
    // the tests read savePatient's effects from these members. Nothing is built when the fixture
    // skipped the engine or already failed.
    void SetUp() override
    {
        UsersFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_store =
            std::make_unique<ExamStore>(*m_module, m_exam, m_measurement, m_samples, m_texts, m_messages);
        m_rules =
            std::make_unique<PatientRegistration>(m_module.get(), m_store.get(), m_exam, m_texts, m_messages);
    }
    // Fills every field the checks look at with passing values: a name longer than three
    // characters, an address, a birth date, a sex, and by default a CPF the tests treat as valid.
    void type(const QString& name, const QString& cpf = QStringLiteral("123.456.789-09"))
    {
        m_texts.txtNome = name;
        m_texts.txtEndereco = QStringLiteral("Rua A, 1");
        m_texts.txtCPF = cpf;
        m_texts.txtNascimento = QStringLiteral("01/02/1960");
        m_texts.cboSexo = QStringLiteral("Fem.");
    }
    // A new patient, registered while the registry shows the patient registered last.
    Result<UsersFailure> add(const QString& name, const QString& cpf = QStringLiteral("123.456.789-09"))
    {
        type(name, cpf);
        // m_exam.idPaciente holds whatever the last successful save left there, so consecutive
        // add() calls compare against the newest patient.
        return m_rules->savePatient(PatientMode::Inclusao, domain::PatientId{m_exam.idPaciente});
    }
    qint64 patientsNamed(const QString& name)
    {
        const SqlResult r = m_module->database().exec(
            QStringLiteral("SELECT count(*) FROM \"Cadastro\" WHERE \"Nome\" = ?"), {name});
        // Returns -1 when the query fails, a value that no expectation of 0 or 1 can match.
        return r.ok ? r.rows.first().value(0).toLongLong() : -1;
    }

    ExamData m_exam;
    MeasurementSet m_measurement;
    LeadSamples m_samples;
    ExamWindowTexts m_texts;
    std::unique_ptr<ExamStore> m_store;
    std::unique_ptr<PatientRegistration> m_rules;
};

TEST_P(PatientRegistrationTest, TheChecksRunInTheirOrderWithTheSwitchesInForce)
{
    using M = PatientRegistration::Mandatory;
    // Each case starts from passing texts, applies one change, optionally turns one mandatory
    // switch off, and names the expected refusal and focus. A refusal of nullopt means the save
    // must succeed.
    const struct
    {
        const char* what;
        void (*change)(ExamWindowTexts&);
        int switchOff; // -1: all four on
        std::optional<UsersFailure> refusal;
        PatientField focus;
    } cases[] = {
        {"name of 3", [](ExamWindowTexts& t) { t.txtNome = QStringLiteral("Ana"); }, -1,
         UsersFailure::PatientNameMissing, PatientField::Nome},
        {"name and address missing",
         [](ExamWindowTexts& t) {
             // Both name and address are short here, and the name is reported, so the name is
             // checked first.
             t.txtNome = QStringLiteral("Ana");
             t.txtEndereco.clear();
         },
         -1, UsersFailure::PatientNameMissing, PatientField::Nome},
        {"address of 2", [](ExamWindowTexts& t) { t.txtEndereco = QStringLiteral("R."); }, -1,
         UsersFailure::PatientAddressMissing, PatientField::Endereco},
        {"address of 2, not mandatory", [](ExamWindowTexts& t) { t.txtEndereco = QStringLiteral("R."); },
         M::Endereco, std::nullopt, PatientField::None},
        {"date and CPF missing",
         [](ExamWindowTexts& t) {
             // A birth date made only of mask blanks counts as missing, and it is reported ahead
             // of the wrong CPF.
             t.txtNascimento = QStringLiteral("  /  /    ");
             t.txtCPF = QStringLiteral("123.456.789-00");
         },
         -1, UsersFailure::PatientBirthDateMissing, PatientField::Nascimento},
        {"date not mandatory", [](ExamWindowTexts& t) { t.txtNascimento = QStringLiteral("  /  /    "); },
         M::Nascimento, std::nullopt, PatientField::None},
        {"CPF check digit", [](ExamWindowTexts& t) { t.txtCPF = QStringLiteral("123.456.789-00"); }, -1,
         UsersFailure::PatientCpfInvalid, PatientField::Cpf},
        {"CPF not checked", [](ExamWindowTexts& t) { t.txtCPF = QStringLiteral("123.456.789-00"); }, M::Cpf,
         std::nullopt, PatientField::None},
        {"valid CPF", [](ExamWindowTexts& t) { t.txtCPF = QStringLiteral("111.444.777-35"); }, -1,
         std::nullopt, PatientField::None},
        {"sex", [](ExamWindowTexts& t) { t.cboSexo.clear(); }, -1, UsersFailure::PatientSexMissing,
         PatientField::Sexo},
        {"sex not mandatory", [](ExamWindowTexts& t) { t.cboSexo.clear(); }, M::Sexo, std::nullopt,
         PatientField::None},
        // Three blanks and a letter are four characters.
        {"name of 4", [](ExamWindowTexts& t) { t.txtNome = QStringLiteral("   B"); }, -1, std::nullopt,
         PatientField::None},
    };
    int n = 0;
    for (const auto& c : cases) {
        // All four switches are reset each round so that one case's switch-off does not carry into
        // the next.
        m_rules->mandatory() = {true, true, true, true};
        if (c.switchOff >= 0)
            m_rules->mandatory()[std::size_t(c.switchOff)] = false;
        // A name of its own for every case, so that no homonym question interferes, and a CPF that
        // no stored patient has.
        type(QStringLiteral("Paciente %1").arg(++n), QStringLiteral("   .   .   -  "));
        // The change is applied after type(), so it overrides one default value. The mask-only CPF
        // passes unless a case sets a real one.
        c.change(m_texts);
        const QString typedName = m_texts.txtNome;
        const Result<UsersFailure> r = m_rules->savePatient(PatientMode::Inclusao);
        // The typed texts are in the open exam whatever the checks said.
        EXPECT_EQ(m_exam.Nome.text(), typedName) << c.what;
        if (!c.refusal) {
            EXPECT_TRUE(r) << c.what << ": " << usersMessage(r).toStdString();
            EXPECT_EQ(patientsNamed(typedName), 1) << c.what;
            continue;
        }
        ASSERT_FALSE(r) << c.what;
        EXPECT_EQ(r.reason(), *c.refusal) << c.what;
        EXPECT_EQ(focusFor(PatientMode::Inclusao, r.reason()), c.focus) << c.what;
        // A refusal leaves the caption at its empty-patient text and files nothing.
        EXPECT_EQ(m_texts.patientMenuCaption, QStringLiteral("    Paciente  :  ")) << c.what;
        EXPECT_EQ(patientsNamed(typedName), 0) << c.what;
    }
    EXPECT_EQ(usersMessage(UsersFailure::PatientSexMissing),
              QStringLiteral("Favor escolher o sexo do paciente "));
    // No case asked a homonym question, because every name is numbered and unique.
    EXPECT_TRUE(m_messages.questions.isEmpty());
}

TEST_P(PatientRegistrationTest, ANewPatientIsFiledAndBecomesTheOpenExamsPatient)
{
    ASSERT_TRUE(add(QStringLiteral("Maria Souza")));
    EXPECT_EQ(patientsNamed(QStringLiteral("Maria Souza")), 1);
    EXPECT_GT(m_exam.idPaciente, 0);
    // The caption is a fixed prefix followed by the saved patient's name.
    EXPECT_EQ(m_texts.patientMenuCaption, QStringLiteral("    Paciente  :  Maria Souza"));
    EXPECT_TRUE(m_messages.shown.isEmpty());
}

TEST_P(PatientRegistrationTest, AHomonymNeedsAConfirmationAndARepeatedCpfIsRefused)
{
    ASSERT_TRUE(add(QStringLiteral("Maria Souza"), QStringLiteral("123.456.789-09")));

    // With the address switch on, the CPF decides.
    const Result<UsersFailure> sameCpf = add(QStringLiteral("Maria Souza"), QStringLiteral("123.456.789-09"));
    // The same name with the same CPF is refused outright, before any homonym question is asked.
    ASSERT_FALSE(sameCpf);
    EXPECT_EQ(usersMessage(sameCpf), QStringLiteral("CPF já existe"));
    EXPECT_EQ(focusFor(PatientMode::Inclusao, sameCpf.reason()), PatientField::Cpf);
    EXPECT_TRUE(m_messages.questions.isEmpty());

    // The queued false declines the question. Its text is the one for a homonym with a different
    // CPF.
    m_messages.answers = {false};
    const Result<UsersFailure> declined =
        add(QStringLiteral("Maria Souza"), QStringLiteral("111.444.777-35"));
    ASSERT_FALSE(declined);
    EXPECT_EQ(declined.reason(), UsersFailure::HomonymDeclined);
    EXPECT_EQ(m_messages.questions,
              QStringList{QStringLiteral(
                  "Confirmação de gravação: Paciente homônimo , CPF diferentes . Confirma gravação ?")});
    EXPECT_EQ(patientsNamed(QStringLiteral("Maria Souza")), 1);
    EXPECT_EQ(m_texts.patientMenuCaption, QStringLiteral("    Paciente  :  Maria Souza"));

    // The same save repeated, with no declining answer queued, files a second Maria Souza.
    ASSERT_TRUE(add(QStringLiteral("Maria Souza"), QStringLiteral("111.444.777-35")));
    EXPECT_EQ(patientsNamed(QStringLiteral("Maria Souza")), 2);

    // With the switch off, only the homonym question; no CPF comparison.
    m_messages.questions.clear();
    // With the address switch off, a different question is asked and the CPF is not compared, so
    // even the first Maria's CPF is accepted.
    m_rules->mandatory()[PatientRegistration::Endereco] = false;
    ASSERT_TRUE(add(QStringLiteral("Maria Souza"), QStringLiteral("123.456.789-09")));
    EXPECT_EQ(m_messages.questions,
              QStringList{QStringLiteral(
                  "Confirmação de gravação: Paciente homônimo.Confirma gravação de novo cadastro ?")});
    EXPECT_EQ(patientsNamed(QStringLiteral("Maria Souza")), 3);
}

// The registry shows, and the next exam goes to, the patient just written: never his namesake.
TEST_P(PatientRegistrationTest, AHomonymJustRegisteredOrChangedIsTheCurrentPatientNotHisNamesake)
{
    ASSERT_TRUE(add(QStringLiteral("Maria Souza"), QStringLiteral("123.456.789-09")));
    const qint64 first = m_exam.idPaciente;
    ASSERT_TRUE(add(QStringLiteral("Maria Souza"), QStringLiteral("111.444.777-35")));
    const SqlResult newest =
        m_module->database().exec(QStringLiteral("SELECT max(\"idPaciente\") FROM \"Cadastro\""));
    ASSERT_TRUE(newest.ok);
    const qint64 second = newest.rows.first().value(0).toLongLong();
    // The newest id must differ from the first, or the checks below could not tell the two
    // namesakes apart.
    ASSERT_NE(second, first);
    DataTable& patients = m_module->TPaciente();
    EXPECT_EQ(m_exam.idPaciente, second);
    ASSERT_TRUE(patients.isActive());
    // The registry's table stands on the second key, not on her namesake, although both rows share
    // the name.
    EXPECT_EQ(patients.currentKey(), second);
    EXPECT_EQ(patients.text(QStringLiteral("CPF")), QStringLiteral("111.444.777-35"));

    // Changing the second leaves him current.
    m_store->loadPatient();
    m_texts.txtEndereco = QStringLiteral("Avenida B, 200");
    ASSERT_TRUE(m_rules->savePatient(PatientMode::Alteracao));
    EXPECT_EQ(m_exam.idPaciente, second);
    EXPECT_EQ(patients.currentKey(), second);
    const SqlResult addresses = m_module->database().exec(
        QStringLiteral("SELECT \"idPaciente\", \"Endereço\" FROM \"Cadastro\" ORDER BY 1"));
    // The first patient keeps the address typed at inclusion, and only the second row changed.
    ASSERT_TRUE(addresses.ok && addresses.rows.size() == 2);
    EXPECT_EQ(addresses.rows[0].value(1).toString(), QStringLiteral("Rua A, 1"));
    EXPECT_EQ(addresses.rows[1].value(1).toString(), QStringLiteral("Avenida B, 200"));
}

TEST_P(PatientRegistrationTest, WithoutANamesakeTheCpfIsComparedWithThePatientShown)
{
    ASSERT_TRUE(add(QStringLiteral("Maria Souza"), QStringLiteral("123.456.789-09")));
    // The registry shows Maria; another name with her CPF is refused.
    const Result<UsersFailure> r = add(QStringLiteral("Joana Dias"), QStringLiteral("123.456.789-09"));
    // A different name is no homonym, yet the CPF still matches the patient the registry shows and
    // is refused.
    ASSERT_FALSE(r);
    EXPECT_EQ(r.reason(), UsersFailure::PatientCpfExists);
    ASSERT_TRUE(add(QStringLiteral("Joana Dias"), QStringLiteral("111.444.777-35")));

    // The patient the registry has selected is the one compared, whichever was written last.
    const struct
    {
        const char* selected;
        bool refused;
    } selections[] = {{"Maria Souza", true}, {"Joana Dias", false}};
    // Each existing patient is passed in turn as the shown one. Only Maria holds 123.456.789-09,
    // so only her selection makes Ana Lima's CPF a repeat.
    for (const auto& c : selections) {
        const SqlResult id = m_module->database().exec(
            QStringLiteral("SELECT \"idPaciente\" FROM \"Cadastro\" WHERE \"Nome\" = ?"),
            {QString::fromUtf8(c.selected)});
        ASSERT_TRUE(id.ok && id.rows.size() == 1);
        type(QStringLiteral("Ana Lima"), QStringLiteral("123.456.789-09"));
        const Result<UsersFailure> saved = m_rules->savePatient(
            PatientMode::Inclusao, domain::PatientId{id.rows.first().value(0).toLongLong()});
        EXPECT_EQ(!saved && saved.reason() == UsersFailure::PatientCpfExists, c.refused) << c.selected;
        // A successful save is undone by deleting Ana Lima, so the next selection starts from the
        // same rows.
        if (saved) {
            ASSERT_TRUE(m_module->database()
                            .exec(QStringLiteral("DELETE FROM \"Cadastro\" WHERE \"Nome\" = 'Ana Lima'"))
                            .ok);
        }
    }

    // Patients without a CPF do not share one.
    ASSERT_TRUE(add(QStringLiteral("Bebê Um"), QStringLiteral("   .   .   -  ")));
    ASSERT_TRUE(add(QStringLiteral("Bebê Dois"), QStringLiteral("   .   .   -  ")));
}

TEST_P(PatientRegistrationTest, AChangeRewritesTheCurrentPatient)
{
    ASSERT_TRUE(add(QStringLiteral("Maria Souza")));
    // The table is opened and moved to Maria so that loadPatient reads her row.
    ASSERT_TRUE(m_module->TPaciente().open());
    ASSERT_EQ(m_module->TPaciente().locate(QStringLiteral("Nome"), QStringLiteral("Maria Souza")),
              DataTable::Lookup::Found);
    m_store->loadPatient();
    EXPECT_EQ(m_texts.txtNascimento, QStringLiteral("01/02/1960"));
    m_texts.txtEndereco = QStringLiteral("Avenida B, 200");
    ASSERT_TRUE(m_rules->savePatient(PatientMode::Alteracao));
    // After a change, the caption stays at its empty-patient text, unlike after an inclusion.
    EXPECT_EQ(m_texts.patientMenuCaption, QStringLiteral("    Paciente  :  "));
    const SqlResult row = m_module->database().exec(QStringLiteral("SELECT \"Endereço\" FROM \"Cadastro\""));
    ASSERT_TRUE(row.ok && row.rows.size() == 1);
    EXPECT_EQ(row.rows.first().value(0).toString(), QStringLiteral("Avenida B, 200"));
}

TEST_P(PatientRegistrationTest, ADatabaseErrorIsToldAndTheWindowCloses)
{
    // The fixture's failing database is set to fail the patient INSERT. savePatient still reports
    // success, and the error reaches the user only as a shown message.
    m_failing->failOn = QStringLiteral("INSERT INTO \"Cadastro\"");
    EXPECT_TRUE(add(QStringLiteral("Maria Souza")));
    ASSERT_FALSE(m_messages.shown.isEmpty());
    EXPECT_TRUE(
        m_messages.shown.front().startsWith(QStringLiteral("Erro Banco de dados : Tabela Grava Paciente")));
    EXPECT_EQ(patientsNamed(QStringLiteral("Maria Souza")), 0);
}

// prepare needs no database. It maps the mode, the profile level and whether the patient has exams
// to the save caption, the name field's state and the first focus.
TEST(PatientRegistrationSetup, OnlyAMasterRenamesAPatientWhoHasExams)
{
    const struct
    {
        PatientMode mode;
        ProfileLevel level;
        bool hasExams;
        const char* caption;
        bool nameEnabled;
        PatientField focus;
    } cases[] = {
        {PatientMode::Alteracao, ProfileLevel::Medico, true, "Salvar Alteração", false,
         PatientField::Endereco},
        {PatientMode::Alteracao, ProfileLevel::Medico, false, "Salvar Alteração", true, PatientField::Nome},
        {PatientMode::Alteracao, ProfileLevel::Master, true, "Salvar Alteração", true, PatientField::Nome},
        {PatientMode::Alteracao, ProfileLevel::Maintenance, true, "Salvar Alteração", true,
         PatientField::Nome},
        {PatientMode::Alteracao, ProfileLevel::Admin, true, "Salvar Alteração", false,
         PatientField::Endereco},
        {PatientMode::Inclusao, ProfileLevel::Tecnico, true, "Salvar Inclusão", true, PatientField::Nome},
    };
    // With exams, only Master and Maintenance may edit the name. When the name is locked, focus
    // moves to the address, and an inclusion always leaves the name enabled.
    for (const auto& c : cases) {
        const PatientFormSetup s = PatientRegistration::prepare(c.mode, c.level, c.hasExams);
        EXPECT_EQ(s.saveCaption, QString::fromUtf8(c.caption));
        EXPECT_EQ(s.nameEnabled, c.nameEnabled) << int(c.level) << c.hasExams;
        EXPECT_EQ(s.focus, c.focus) << int(c.level) << c.hasExams;
    }
}

// Every TEST_P runs once on SQLite and once on Postgres, and engineName labels each run.
INSTANTIATE_TEST_SUITE_P(Engines, PatientRegistrationTest,
                         testing::Values(TestEngine::Sqlite, TestEngine::Postgres), engineName);

} // namespace
} // namespace quorvex
