/*
 * Applies the patient registration window's rules and writes the patient row. prepare() sets the
 * window up for a mode and the user's level. savePatient() copies the typed texts into the open
 * exam, runs check(), and for an inclusion runs checkNewPatient() with its homonym and
 * repeated-CPF rules. It then writes through the exam store and makes the written patient current.
 * The window's texts (m_texts) and the open exam (m_exam) are shared with the caller and changed
 * in place; focusFor() maps a refusal to the field that gets the focus.
 */
#include "users/patientregistration.h"

#include "format/texts.h"
#include "platform/messagesink.h"
#include "storage/clinicstore.h"
#include "storage/datamodule.h"
#include "storage/examdata.h"
#include "storage/examfield.h"
#include "storage/examstore.h"
#include "storage/examwindowtexts.h"
#include "users/maskedtext.h"

namespace quorvex {

namespace {

// The patient menu's caption prefix: savePatient() resets the caption to it, and checkNewPatient()
// appends the typed name to it.
const QString kPatientMenu = QStringLiteral("    Paciente  :  ");
const QString kHomonymTitle = QStringLiteral("Confirmação de gravação");

} // namespace

// Refusals that name no field put the focus on the name, or nowhere when the window has no mode.
PatientField focusFor(PatientMode mode, UsersFailure refusal)
{
    switch (refusal) {
    case UsersFailure::PatientNameMissing:
        return PatientField::Nome;
    case UsersFailure::PatientAddressMissing:
        return PatientField::Endereco;
    case UsersFailure::PatientBirthDateMissing:
        return PatientField::Nascimento;
    case UsersFailure::PatientCpfInvalid:
    case UsersFailure::PatientCpfExists:
        return PatientField::Cpf;
    case UsersFailure::PatientSexMissing:
        return PatientField::Sexo;
    default:
        return mode == PatientMode::None ? PatientField::None : PatientField::Nome;
    }
}

PatientRegistration::PatientRegistration(DataModule* data, ExamStore* store, ExamData& exam,
                                         ExamWindowTexts& texts, MessageSink& messages)
    : m_data(data), m_store(store), m_exam(exam), m_texts(texts), m_messages(messages)
{}

PatientFormSetup PatientRegistration::prepare(PatientMode mode, ProfileLevel level, bool patientHasExams)
{
    PatientFormSetup setup;
    switch (mode) {
    case PatientMode::Alteracao:
        setup.saveCaption = QStringLiteral("Salvar Alteração");
        // The name of a patient with exams is what his exams are filed under.
        setup.nameEnabled =
            level == ProfileLevel::Maintenance || level == ProfileLevel::Master || !patientHasExams;
        // When the name is locked, the focus starts on the address instead.
        setup.focus = setup.nameEnabled ? PatientField::Nome : PatientField::Endereco;
        break;
    case PatientMode::Inclusao:
        setup.saveCaption = QStringLiteral("Salvar Inclusão");
        setup.focus = PatientField::Nome;
        break;
    // With no mode the name stays enabled by default and nothing gets the focus.
    case PatientMode::None:
        setup.saveCaption = QStringLiteral("Salvar");
        break;
    }
    return setup;
}

const QString& PatientRegistration::typed(ExamFieldId field) const
{
    // ExamField::of() supplies a pointer to a member of ExamWindowTexts, so this reads the
    // window's text for that field without a switch.
    return m_texts.*ExamField::of(field).registrationText;
}

Result<UsersFailure> PatientRegistration::check() const
{
    // The name check cannot be switched off and needs at least 4 characters: "Ana" is refused,
    // "Anna" passes.
    if (typed(ExamFieldId::Nome).size() <= 3)
        return UsersFailure::PatientNameMissing;
    if (m_mandatory[Endereco] && typed(ExamFieldId::Endereco).size() < 3)
        return UsersFailure::PatientAddressMissing;
    // A date of birth never typed still shows the mask's empty text, so it is compared with that
    // text and not with an empty string.
    if (m_mandatory[Nascimento] && typed(ExamFieldId::Nascimento) == QLatin1String(kEmptyDate))
        return UsersFailure::PatientBirthDateMissing;
    if (m_mandatory[Cpf] && !cpfCheckDigitMatches(typed(ExamFieldId::CPF)))
        return UsersFailure::PatientCpfInvalid;
    if (m_mandatory[Sexo] && typed(ExamFieldId::Sexo).isEmpty())
        return UsersFailure::PatientSexMissing;
    return {};
}

QString PatientRegistration::storedCpf(domain::PatientId patient)
{
    // A store is opened on the data module's database at each call. A failed read is shown to the
    // user and yields empty text, and so does a patient who is not found.
    ClinicStore store(m_data->database());
    const ResultOf<std::optional<domain::Patient>, StorageFailure> loaded = store.loadPatient(patient);
    if (!loaded) {
        m_messages.show(storageMessage(loaded));
        return {};
    }
    // The stored CPF is masked so that it can be compared with the typed text, which is held as
    // the mask shows it.
    return loaded.value() ? format::maskedCpf(loaded.value()->cpf) : QString();
}

Result<UsersFailure> PatientRegistration::checkNewPatient(std::optional<domain::PatientId> selectedPatient)
{
    // The caption was reset to kPatientMenu in savePatient(), so it ends up as the prefix followed
    // by the typed name.
    m_texts.patientMenuCaption += m_exam.Nome.text();
    // A negative value means no namesake. A storage failure is shown and is then handled as if no
    // namesake was found.
    const ResultOf<int, StorageFailure> found = m_store->findPatientByName();
    if (!found)
        m_messages.show(storageMessage(found));
    // The CPF is compared with the namesake just found, or else with the patient the registry has
    // selected. Two patients without a CPF do not share one.
    const std::optional<domain::PatientId> compared =
        found && found.value() >= 0 ? std::optional(domain::PatientId{found.value()}) : selectedPatient;
    const QString& cpf = typed(ExamFieldId::CPF);
    const bool noCpf = cpf.isEmpty() || cpf == QLatin1String(kEmptyCpf);
    // The repeated-CPF comparison is gated by the m_mandatory[Endereco] flag, the same flag that
    // chooses the homonym message below. An empty CPF, or one left at the mask's text, never
    // matches.
    const bool sameCpf =
        m_mandatory[Endereco] && !noCpf && compared && compared->valid() && storedCpf(*compared) == cpf;
    // With no namesake, the only refusal is a CPF equal to the selected patient's.
    if (!found || found.value() < 0)
        return sameCpf ? Result<UsersFailure>(UsersFailure::PatientCpfExists) : Result<UsersFailure>();
    // Example: with the flag set, a namesake with id 12 whose stored CPF equals the typed one
    // gives PatientCpfExists; with a different CPF the user is asked to confirm.
    if (m_mandatory[Endereco]) {
        if (sameCpf)
            return UsersFailure::PatientCpfExists;
        if (!m_messages.confirm(kHomonymTitle,
                                QStringLiteral("Paciente homônimo , CPF diferentes . Confirma gravação ?")))
            return UsersFailure::HomonymDeclined;
        return {};
    }
    // With the flag cleared, any namesake asks for confirmation, whatever the CPFs.
    if (!m_messages.confirm(kHomonymTitle,
                            QStringLiteral("Paciente homônimo.Confirma gravação de novo cadastro ?")))
        return UsersFailure::HomonymDeclined;
    return {};
}

Result<UsersFailure> PatientRegistration::savePatient(PatientMode mode,
                                                      std::optional<domain::PatientId> selectedPatient)
{
    // 1. The typed texts go into the open exam (cut to its capacities) before any check.
    for (const ExamField* f : ExamField::storedIn(ExamTable::Patients))
        f->setText(m_exam, m_texts.*f->registrationText);
    // The caption is reset before the checks, so a refusal still leaves it set.
    m_texts.patientMenuCaption = kPatientMenu;

    // 2. The checks, in their order.
    if (Result<UsersFailure> refused = check(); !refused)
        return refused;

    // With no mode, a missing database is not reported; the switch below refuses with
    // NoRegistrationMode instead.
    if (mode != PatientMode::None && (!m_data || !m_store)) {
        m_messages.show(storageMessage(StorageFailure::NoConnection));
        // An empty result means done, so the window closes after telling the user there is no
        // database.
        return {};
    }
    Result<StorageFailure> written;
    switch (mode) {
    case PatientMode::Alteracao:
        // A change runs no homonym or CPF-repeat checks.
        written = m_store->updatePatient();
        break;
    case PatientMode::Inclusao:
        // The homonym checks run only for an inclusion, after the field checks have passed.
        if (Result<UsersFailure> refused = checkNewPatient(selectedPatient); !refused)
            return refused;
        written = m_store->insertPatient();
        break;
    case PatientMode::None:
        return UsersFailure::NoRegistrationMode;
    }
    // The window closes after a database error too, once the user was told.
    if (!written) {
        m_messages.show(storageMessage(written));
        return {};
    }
    // The patient just written is current in the registry and the open exam's, not the first
    // patient of that name: a homonym's exams must never go to his namesake.
    if (const ResultOf<int, StorageFailure> found = m_store->findPatientById(m_exam.idPaciente); !found)
        m_messages.show(storageMessage(found));
    return {};
}

} // namespace quorvex
