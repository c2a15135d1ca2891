#include "storage/clinicstore.h"

#include "format/examtexts.h"
#include "platform/database.h"
#include "platform/messagesink.h"
#include "storage/examdata.h"
#include "storage/tableschema.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <thread>

namespace quorvex {

namespace {

// The pauses between tries for the filing lock: doubled after each try, up to the longest; a
// random part keeps workstations that failed together from trying together again.
constexpr int kFirstPauseMs = 100;
constexpr int kLongestPauseMs = 2000;

// The digits of a CPF; none when it was not given (an empty mask, say).
QString cpfDigits(const QString& cpf)
{
    QString digits;
    for (const QChar c : cpf) {
        if (c.isDigit())
            digits.append(c);
    }
    return digits;
}

// A date of birth as one text whatever its form; none when it was not given or is no date.
QString birthDate(const QString& text)
{
    const QDate d = dateFromShortText(text.trimmed());
    return d.isValid() ? d.toString(Qt::ISODate) : QString();
}

// How a stored patient's CPF or date of birth compares with the exam's: -1 both given and
// different, 0 one of them not given, 1 both given and the same.
int agreement(const QString& stored, const QString& exam)
{
    if (stored.isEmpty() || exam.isEmpty())
        return 0;
    return stored == exam ? 1 : -1;
}

} // namespace

bool ClinicStore::beginInTurn(MessageSink& dialogue, bool filing)
{
    QElapsedTimer waited;
    waited.start();
    int pause = kFirstPauseMs;
    bool told = false;
    for (;;) {
        const bool began = filing ? m_db.beginExclusive(kFilingLock) : m_db.begin();
        // Another workstation holds the lock past the engine's timeout: its save ends soon, and
        // this one waits its turn rather than fail.
        const bool busy = !began && m_db.lastFailureWasBusy();
        if (!busy || waited.elapsed() + pause > m_turnWaitMs) {
            if (told)
                dialogue.notice({});
            return began;
        }
        told = true;
        dialogue.notice(QStringLiteral("Aguardando a vez de gravar: outra estação está gravando no banco de "
                                       "dados (%1 s de no máximo %2 s)")
                            .arg(waited.elapsed() / 1000)
                            .arg(m_turnWaitMs / 1000));
        const int jitter = int(QRandomGenerator::global()->bounded(pause / 2 + 1));
        std::this_thread::sleep_for(std::chrono::milliseconds(pause + jitter));
        pause = std::min(2 * pause, kLongestPauseMs);
    }
}

Result<StorageFailure> ClinicStore::abandon(Result<StorageFailure> failure)
{
    m_db.rollback();
    return failure;
}

ResultOf<SamePatient, StorageFailure> ClinicStore::samePatient(const domain::Patient& patient)
{
    const auto named = m_patients.patientsNamed(patient.name);
    if (!named)
        return named.status();
    SamePatient same;
    if (named.value().empty())
        return same;
    const QString cpf = cpfDigits(format::fieldText(patient, domain::ExamFieldId::CPF));
    const QString birth = birthDate(format::fieldText(patient, domain::ExamFieldId::Nascimento));
    // The namesake that agrees most (the CPF counting more than the date of birth), the first in
    // the table's order among equals.
    domain::PatientId best;
    int bestScore = -1;
    int atBest = 0;
    for (const domain::PatientId id : named.value()) {
        const auto stored = m_patients.loadPatient(id);
        if (!stored)
            return stored.status();
        if (!stored.value())
            continue;
        same.patient = id;
        const int byCpf =
            agreement(cpfDigits(format::fieldText(*stored.value(), domain::ExamFieldId::CPF)), cpf);
        const int byBirth =
            agreement(birthDate(format::fieldText(*stored.value(), domain::ExamFieldId::Nascimento)), birth);
        if (byCpf < 0 || byBirth < 0)
            continue;
        const int score = 2 * byCpf + byBirth;
        if (score > bestScore) {
            best = id;
            bestScore = score;
            atBest = 1;
        } else if (score == bestScore) {
            ++atBest;
        }
    }
    same.match = PatientMatch::OnlyHomonyms;
    if (!best.valid())
        return same;
    // Namesakes that only the name ties to the exam: none of them is more its patient than another.
    if (atBest > 1 && bestScore == 0) {
        same.match = PatientMatch::Undecided;
        return same;
    }
    same.match = PatientMatch::Found;
    same.patient = best;
    return same;
}

ResultOf<domain::PatientId, StorageFailure> ClinicStore::insertPatient(const domain::Patient& patient,
                                                                       MessageSink& dialogue)
{
    if (!beginInTurn(dialogue, false))
        return {StorageFailure::PatientWrite, m_db.lastError()};
    const auto written = m_patients.insertPatient(patient);
    if (!written)
        return abandon(written.status());
    if (!m_db.commit())
        return {StorageFailure::PatientWrite, m_db.lastError()};
    return written;
}

Result<StorageFailure> ClinicStore::updatePatient(const domain::Patient& patient, MessageSink& dialogue)
{
    if (!beginInTurn(dialogue, false))
        return {StorageFailure::PatientRewrite, m_db.lastError()};
    if (const Result<StorageFailure> written = m_patients.updatePatient(patient); !written)
        return abandon(written);
    if (!m_db.commit())
        return {StorageFailure::PatientRewrite, m_db.lastError()};
    return {};
}

std::optional<ResultOf<SavedExam, StorageFailure>>
ClinicStore::fileExam(const FilingRequest& request, std::optional<domain::ExamId> found,
                      domain::PatientId patient, ReportMoment moment, bool& agreed, MessageSink& dialogue)
{
    if (request.collectionStamp.size() <= 3)
        return abandon(StorageFailure::NoEcg);
    if (found && !agreed) {
        // No lock is held while the user decides.
        m_db.rollback();
        if (!dialogue.confirm(QStringLiteral("Confirmação de Regravação"),
                              QStringLiteral("Exame já existe , regravar exame ?")))
            return SavedExam{ExamFiling::ResaveDeclined, *found, patient};
        agreed = true;
        return std::nullopt;
    }
    domain::Exam exam = request.exam;
    exam.patient = patient;
    const ResultOf<domain::ExamId, StorageFailure> written = m_exams.writeExam(
        found, ExamRowWrite{exam, request.picture, moment, request.now, request.modifiedBy});
    if (!written)
        return abandon(written.status());
    // A failed commit leaves the row on disk as it was.
    if (!m_db.commit())
        return ResultOf<SavedExam, StorageFailure>(StorageFailure::ExamWrite, m_db.lastError());
    return SavedExam{ExamFiling::Stored, written.value(), patient};
}

ResultOf<SavedExam, StorageFailure> ClinicStore::saveExam(const FilingRequest& request, MessageSink& dialogue)
{
    bool agreed = false;
    for (;;) {
        if (!beginInTurn(dialogue))
            return {StorageFailure::ExamWrite, m_db.lastError()};
        // Without the search a second row of the same exam could appear.
        const auto found = m_exams.findExam(request.searchedPatient, request.number);
        if (!found)
            return abandon(found.status());
        const std::optional<domain::ExamId> id =
            found.value() ? std::optional<domain::ExamId>(found.value()->id) : std::nullopt;
        if (auto filed = fileExam(request, id, request.exam.patient, ReportMoment::Now, agreed, dialogue))
            return *filed;
    }
}

ResultOf<SavedExam, StorageFailure> ClinicStore::importExam(const FilingRequest& request,
                                                            MessageSink& dialogue, domain::PatientId& patient)
{
    // A message already shown in an earlier round (before the re-save question) is not repeated.
    QStringList said;
    const auto say = [&](const QString& text) {
        if (said.contains(text))
            return;
        said.append(text);
        dialogue.show(text);
    };
    bool agreed = false;
    for (;;) {
        // The searches run under the filing lock, so that of several workstations importing the
        // same file one files it and the others find it.
        if (!beginInTurn(dialogue))
            return {StorageFailure::ExamWrite, m_db.lastError()};
        patient = {};
        const ResultOf<SamePatient, StorageFailure> same = samePatient(request.exam.patientData);
        if (!same)
            return abandon(same.status());
        if (same.value().match == PatientMatch::Undecided)
            return abandon(StorageFailure::PatientUndecided);
        if (same.value().match != PatientMatch::Found) {
            // A namesake whose CPF or date of birth is another's is another person.
            say(same.value().match == PatientMatch::NoNamesake
                    ? QStringLiteral("Novo paciente")
                    : QStringLiteral("Homônimo: outro CPF ou data de nascimento; novo cadastro"));
            // The new patient and its exam are filed together or not at all.
            const auto written = m_patients.insertPatient(request.exam.patientData);
            if (!written)
                return abandon(written.status());
            // The row just written, not the first of that name: a namesake may stand before it.
            patient = written.value();
            // A new patient has no exams yet.
            auto filed = fileExam(request, std::nullopt, patient, ReportMoment::AsRead, agreed, dialogue);
            if (!*filed)
                patient = {};
            return *filed;
        }
        patient = same.value().patient;
        say(QStringLiteral("Paciente já existe"));
        const auto found = m_exams.findExam(patient, request.number);
        if (!found)
            return abandon(found.status());
        std::optional<domain::ExamId> id;
        if (!found.value()) {
            say(QStringLiteral("Novo exame"));
        } else {
            id = found.value()->id;
            say(QStringLiteral("Exame já existe"));
            if (found.value()->report.size() >= domain::Report::kShortestText) {
                m_db.rollback();
                say(QStringLiteral("Já foi Laudado"));
                return SavedExam{ExamFiling::AlreadyReported, *id, patient};
            }
        }
        if (auto filed = fileExam(request, id, patient, ReportMoment::AsRead, agreed, dialogue))
            return *filed;
    }
}

Result<StorageFailure> ClinicStore::saveReport(domain::ExamId id, const domain::Exam& exam,
                                               const QDateTime& now, MessageSink& dialogue)
{
    if (!beginInTurn(dialogue, false))
        return {StorageFailure::ReportWrite, m_db.lastError()};
    if (const Result<StorageFailure> written = m_exams.writeReport(id, exam, now); !written)
        return abandon(written);
    if (!m_db.commit())
        return {StorageFailure::ReportWrite, m_db.lastError()};
    return {};
}

Result<StorageFailure> ClinicStore::saveRecording(domain::ExamId id, const QByteArray& picture)
{
    if (!m_db.begin())
        return abandon({StorageFailure::CurveNotSaved, m_db.lastError()});
    if (const Result<StorageFailure> written = m_exams.writeRecording(id, picture); !written)
        return abandon(written);
    if (!m_db.commit())
        return {StorageFailure::CurveNotSaved, m_db.lastError()};
    return {};
}

ResultOf<PatientDeletion, StorageFailure> ClinicStore::deletePatient(domain::PatientId id)
{
    if (!m_db.beginExclusive(kFilingLock))
        return {StorageFailure::DatabaseError, m_db.lastError()};
    const ResultOf<qint64, StorageFailure> exams = m_patients.examCount(id);
    if (!exams)
        return abandon(exams.status());
    if (exams.value() > 0) {
        m_db.rollback();
        return PatientDeletion::HasExams;
    }
    const TableDef& patients = TableDef::cadastro();
    if (!m_db.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                       .arg(quotedName(patients.name), quotedName(patients.key)),
                   {id.value})
             .ok)
        return abandon({StorageFailure::DatabaseError, m_db.lastError()});
    if (!m_db.commit())
        return abandon({StorageFailure::DatabaseError, m_db.lastError()});
    return PatientDeletion::Deleted;
}

Result<StorageFailure> ClinicStore::deleteExam(domain::ExamId id)
{
    const TableDef& exams = TableDef::paciente();
    if (!m_db.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                       .arg(quotedName(exams.name), quotedName(exams.key)),
                   {id.value})
             .ok)
        return {StorageFailure::DatabaseError, m_db.lastError()};
    return {};
}

} // namespace quorvex
