#include "storage/examstore.h"

#include "capture/leadsamples.h"
#include "measurement/measurementset.h"
#include "platform/database.h"
#include "platform/messagesink.h"
#include "storage/clinicalvalues.h"
#include "storage/curveimage.h"
#include "storage/datamodule.h"
#include "storage/examdata.h"
#include "storage/examfield.h"
#include "storage/examfile.h"
#include "storage/examwindowtexts.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

namespace quorvex {

namespace {

const QString kPatientMenu = QStringLiteral("    Paciente  :  ");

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

QString withoutTrailingBlanks(QString s)
{
    while (!s.isEmpty() && s.back().isSpace())
        s.chop(1);
    return s;
}

QString columnNamed(const char* name)
{
    return QString::fromUtf8(name);
}

// Today's date or the current time, for a date or time field.
QString stampText(const ExamField& f, const QDateTime& stamp)
{
    return f.kind == ColumnKind::Time ? longTimeText(stamp.time()) : shortDateText(stamp.date());
}

// What saveExamRecord stores in the exam row for a text field; nothing when the column keeps its
// value. An exam filed from an exam file keeps the moment of its report as the file holds it.
std::optional<QString> rowText(const ExamField& f, const ExamData& exam, const ExamWindowTexts& texts,
                               const QDateTime& stamp, ReportMoment moment)
{
    const RowSource source =
        f.rowSource == RowSource::Now && moment == ReportMoment::AsRead ? RowSource::Exam : f.rowSource;
    switch (source) {
    case RowSource::Control:
        return texts.*f.controlText;
    case RowSource::ControlTrimmed:
        return (texts.*f.controlText).trimmed();
    case RowSource::Now:
        return stampText(f, stamp);
    case RowSource::Exam:
        break;
    }
    const QString& value = f.text(exam);
    // A date or time that is no date or time leaves the stored one as it was.
    const bool dateOrTime = f.kind == ColumnKind::Date || f.kind == ColumnKind::Time;
    if (dateOrTime && (value.isEmpty() || !value.front().isDigit()))
        return std::nullopt;
    return value;
}

} // namespace

ExamStore::ExamStore(DataModule& data, ExamData& exam, MeasurementSet& measurement,
                     const LeadSamples& samples, ExamWindowTexts& texts, MessageSink& messages)
    : m_data(data), m_exam(exam), m_measurement(measurement), m_samples(samples), m_texts(texts),
      m_messages(messages)
{}

QDateTime ExamStore::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

ResultOf<DataTable::Lookup, StorageFailure> ExamStore::locate(DataTable& table, const QString& field,
                                                              const QString& value, StorageFailure failure,
                                                              DataTable::EmptyText empty)
{
    const DataTable::Lookup found =
        table.open() ? table.locate(field, value, empty) : DataTable::Lookup::Failed;
    if (found != DataTable::Lookup::Failed)
        return found;
    const QString why = table.lastError();
    table.close();
    return {failure, why};
}

ResultOf<int, StorageFailure> ExamStore::findPatientByName()
{
    DataTable& patients = m_data.TPaciente();
    m_exam.idPaciente = -1;
    const auto found = locate(patients, ExamField::of(ExamFieldId::Nome).columnName(), m_exam.Nome,
                              StorageFailure::PatientSearch);
    if (!found)
        return found.status();
    if (found.value() == DataTable::Lookup::Found)
        m_exam.idPaciente = std::int32_t(patients.currentKey());
    return int(m_exam.idPaciente);
}

ResultOf<std::vector<qint64>, StorageFailure> ExamStore::patientsNamed()
{
    DataTable& patients = m_data.TPaciente();
    std::vector<qint64> keys;
    if (patients.open() &&
        patients.keysWhere(ExamField::of(ExamFieldId::Nome).columnName(), m_exam.Nome, keys))
        return keys;
    const QString why = patients.lastError();
    patients.close();
    return {StorageFailure::PatientSearch, why};
}

ResultOf<int, StorageFailure> ExamStore::findPatientById(qint64 id)
{
    DataTable& patients = m_data.TPaciente();
    m_exam.idPaciente = -1;
    const DataTable::Lookup found = patients.open() ? patients.moveToKey(id) : DataTable::Lookup::Failed;
    if (found == DataTable::Lookup::Failed) {
        const QString why = patients.lastError();
        patients.close();
        return {StorageFailure::PatientSearch, why};
    }
    if (found == DataTable::Lookup::Found)
        m_exam.idPaciente = std::int32_t(id);
    return int(m_exam.idPaciente);
}

ResultOf<PatientMatch, StorageFailure> ExamStore::findSamePatient()
{
    m_exam.idPaciente = -1;
    const ResultOf<std::vector<qint64>, StorageFailure> named = patientsNamed();
    if (!named)
        return named.status();
    if (named.value().empty())
        return PatientMatch::NoNamesake;
    DataTable& patients = m_data.TPaciente();
    const QString cpfColumn = ExamField::of(ExamFieldId::CPF).columnName();
    const QString birthColumn = ExamField::of(ExamFieldId::Nascimento).columnName();
    const QString cpf = cpfDigits(m_exam.CPF);
    const QString birth = birthDate(m_exam.Nascimento);
    // The namesake that agrees most (the CPF counting more than the date of birth), the first in
    // the table's order among equals.
    qint64 best = -1;
    int bestScore = -1;
    int atBest = 0;
    for (const qint64 key : named.value()) {
        const DataTable::Lookup found = patients.moveToKey(key);
        if (found == DataTable::Lookup::Failed) {
            const QString why = patients.lastError();
            patients.close();
            return {StorageFailure::PatientSearch, why};
        }
        if (found != DataTable::Lookup::Found)
            continue;
        const int byCpf = agreement(cpfDigits(patients.text(cpfColumn)), cpf);
        const int byBirth = agreement(birthDate(patients.text(birthColumn)), birth);
        if (byCpf < 0 || byBirth < 0)
            continue;
        const int score = 2 * byCpf + byBirth;
        if (score > bestScore) {
            best = key;
            bestScore = score;
            atBest = 1;
        } else if (score == bestScore) {
            ++atBest;
        }
    }
    if (best < 0)
        return PatientMatch::OnlyHomonyms;
    // Namesakes that only the name ties to the exam: none of them is more its patient than another.
    if (atBest > 1 && bestScore == 0)
        return PatientMatch::Undecided;
    const ResultOf<int, StorageFailure> current = findPatientById(best);
    if (!current)
        return current.status();
    return current.value() < 0 ? PatientMatch::OnlyHomonyms : PatientMatch::Found;
}

ResultOf<int, StorageFailure> ExamStore::findExamByNumber(const QString& number)
{
    DataTable& exams = m_data.TExames();
    const QString column = ExamField::of(ExamFieldId::Exame).columnName();
    // An exam without a number is found like any other: its "Exame" is empty (stored as null).
    const auto found =
        locate(exams, column, number, StorageFailure::ExamSearch, DataTable::EmptyText::MatchesEmpty);
    if (!found)
        return found.status();
    if (found.value() != DataTable::Lookup::Found)
        return -1;
    // A stored number that is not a number still counts as found.
    return std::max(0, exams.text(column).trimmed().toInt());
}

bool ExamStore::beginInTurn(bool filing)
{
    Database& db = m_data.database();
    QElapsedTimer waited;
    waited.start();
    int pause = kFirstPauseMs;
    bool told = false;
    for (;;) {
        const bool began = filing ? db.beginExclusive(kFilingLock) : db.begin();
        // Another workstation holds the lock past the engine's timeout: its save ends soon, and
        // this one waits its turn rather than fail.
        const bool busy = !began && db.lastFailureWasBusy();
        if (!busy || waited.elapsed() + pause > m_turnWaitMs) {
            if (told)
                m_messages.notice({});
            return began;
        }
        told = true;
        m_messages.notice(
            QStringLiteral("Aguardando a vez de gravar: outra estação está gravando no banco de "
                           "dados (%1 s de no máximo %2 s)")
                .arg(waited.elapsed() / 1000)
                .arg(m_turnWaitMs / 1000));
        const int jitter = int(QRandomGenerator::global()->bounded(pause / 2 + 1));
        std::this_thread::sleep_for(std::chrono::milliseconds(pause + jitter));
        pause = std::min(2 * pause, kLongestPauseMs);
    }
}

Result<StorageFailure> ExamStore::abandon(Result<StorageFailure> failure)
{
    m_data.database().rollback();
    m_exam.SaveAborted = true;
    return failure;
}

FilingResult ExamStore::saveExamRecord()
{
    DataTable& exams = m_data.TExames();
    if (!exams.isActive())
        return StorageFailure::ExamTableClosed;
    m_exam.SaveAborted = false;
    Database& db = m_data.database();
    bool agreed = false;
    for (;;) {
        if (!beginInTurn()) {
            m_exam.SaveAborted = true;
            return {StorageFailure::ExamWrite, db.lastError()};
        }
        const ResultOf<int, StorageFailure> found = findExamByNumber(m_exam.Exame);
        // Without the search a second row of the same exam could appear.
        if (!found)
            return abandon(found.status());
        if (std::optional<FilingResult> filed = fileExam(found.value() != -1, agreed, ReportMoment::Now))
            return *filed;
    }
}

std::optional<FilingResult> ExamStore::fileExam(bool exists, bool& agreed, ReportMoment moment)
{
    if (m_exam.CarimboColeta.size() <= 3)
        return abandon(StorageFailure::NoEcg);
    if (exists && !agreed) {
        // No lock is held while the user decides.
        m_data.database().rollback();
        if (!m_messages.confirm(QStringLiteral("Confirmação de Regravação"),
                                QStringLiteral("Exame já existe , regravar exame ?"))) {
            m_exam.SaveAborted = true;
            return ExamFiling::ResaveDeclined;
        }
        agreed = true;
        return std::nullopt;
    }
    return writeExamRow(exists, moment);
}

FilingResult ExamStore::writeExamRow(bool exists, ReportMoment moment)
{
    DataTable& exams = m_data.TExames();
    Database& db = m_data.database();
    const QDateTime stamp = now();
    bool ok = true;
    if (!exists) {
        ok = exams.insert();
    } else {
        ok = exams.edit() && exams.setText(QStringLiteral("DataModificacao"), shortDateText(stamp.date())) &&
             exams.setText(QStringLiteral("HoraModificacao"), longTimeText(stamp.time())) &&
             exams.setText(QStringLiteral("UsuarioModificacao"), m_texts.registryUserName);
    }
    ok = ok && exams.setInteger(QStringLiteral("idPaciente"), m_exam.idPaciente);
    if (ok) {
        // The rest of the row is stored even without its recording.
        if (const Result<StorageFailure> curve = curveToImage(); !curve)
            m_messages.show(storageMessage(curve));
    }

    // The report is stored only when there is one: a report memo of 11 characters or more.
    const bool withReport = m_texts.Memo2.size() >= 11;
    for (const ExamField* f : ExamField::storedIn(ExamTable::Exams)) {
        if (!ok)
            break;
        if (f->byte) {
            ok = exams.setInteger(f->columnName(), m_exam.*f->byte);
        } else if (f->report && !withReport) {
            ok = exams.setText(f->columnName(), QString());
        } else if (const std::optional<QString> value = rowText(*f, m_exam, m_texts, stamp, moment)) {
            ok = exams.setText(f->columnName(), *value);
        }
    }
    for (int i = 0; i < kIntervalCount && ok; ++i)
        ok = exams.setText(columnNamed(kIntervalColumns[i]),
                           m_measurement.intervals[std::size_t(i)].trimmed());
    for (int k = 0; k < kLeadCount && ok; ++k)
        ok = exams.setText(columnNamed(kStColumns[k]), m_measurement.st[std::size_t(k)].trimmed());
    for (const PointTable::Row row : {PointTable::X, PointTable::Y}) {
        for (int slot : kStoredPointSlots) {
            ok = ok && exams.setInteger(columnNamed(PointTable::slotName(row, slot)),
                                        m_measurement.points.v[row][std::size_t(slot)]);
        }
    }
    ok = ok && exams.post();
    QString why = ok ? QString() : (exams.lastError().isEmpty() ? db.lastError() : exams.lastError());
    if (ok && db.commit())
        return ExamFiling::Stored;
    if (ok) {
        // The commit failed: the row on disk is the previous one, so show that one again.
        why = db.lastError();
        exams.cancel();
        exams.moveToKey(exams.currentKey());
    } else {
        db.rollback();
        exams.cancel();
    }
    m_exam.SaveAborted = true;
    return {StorageFailure::ExamWrite, why};
}

Result<StorageFailure> ExamStore::curveToImage()
{
    DataTable& exams = m_data.TExames();
    if (!exams.isActive())
        return StorageFailure::ExamTableClosed;
    const QByteArray picture = CurveImage::fromRecording(recordingOf(m_samples), m_samples.historyWrapped());
    const QString column = QStringLiteral("Curva");
    if (exams.isEditing()) {
        if (!exams.setBytes(column, picture))
            return {StorageFailure::CurveNotSaved, exams.lastError()};
        return {};
    }
    if (!exams.hasCurrent())
        return StorageFailure::CurveNotSaved;
    Database& db = m_data.database();
    if (db.begin() && exams.edit() && exams.setBytes(column, picture) && exams.post()) {
        if (db.commit())
            return {};
        const QString why = db.lastError();
        exams.moveToKey(exams.currentKey());
        return {StorageFailure::CurveNotSaved, why};
    }
    const QString why = exams.lastError().isEmpty() ? db.lastError() : exams.lastError();
    db.rollback();
    exams.cancel();
    return {StorageFailure::CurveNotSaved, why};
}

Result<StorageFailure> ExamStore::restoreExamRecord()
{
    DataTable& exams = m_data.TExames();
    if (!exams.isActive())
        return StorageFailure::ExamTableClosed;
    if (!exams.hasCurrent())
        return StorageFailure::NoExam;

    // 1. The recording; without it the exam is shown without its traces.
    const QByteArray picture = exams.bytes(QStringLiteral("Curva"));
    const std::optional<domain::Recording> recording =
        picture.size() < 10 ? std::nullopt : CurveImage::toRecording(picture);
    if (!recording)
        m_messages.show(storageMessage(StorageFailure::NoCurve));

    // 2. The fields, into the open exam and the patient window.
    for (const ExamField* f : ExamField::storedIn(ExamTable::Exams)) {
        if (f->byte) {
            m_exam.*f->byte = std::uint8_t(exams.integer(f->columnName()));
            continue;
        }
        // A time keeps its seconds: the report and the exports print the time it was taken.
        const QString stored = f->kind == ColumnKind::Time ? exams.timeWithSeconds(f->columnName())
                                                           : exams.text(f->columnName());
        const QString trimmed = f->trimmedFromRow ? stored.trimmed() : stored;
        const QString value = f->measure ? measureText(trimmed) : trimmed;
        f->setText(m_exam, value);
        if (f->controlText)
            m_texts.*f->controlText = value;
        // The stamp takes the date, then the time: it ends as the time.
        if (f->collectionStamp)
            m_exam.CarimboColeta = value;
    }
    // The body-mass index is not stored: it follows from the weight and height restored.
    m_exam.IMC = bodyMassIndexText(m_exam.Peso, m_exam.Altura);
    m_texts.Edit19 = m_exam.IMC;
    m_texts.uncheckReportPhrases = true;

    // 3. Measured values and points.
    auto& intervalRow = m_exam.TabelaValores[5];
    for (int i = 0; i < kIntervalCount; ++i) {
        m_measurement.intervals[std::size_t(i)] = exams.text(columnNamed(kIntervalColumns[i]));
        intervalRow[std::size_t(i)] = m_measurement.intervals[std::size_t(i)];
    }
    intervalRow[10] = m_measurement.intervals[Interval::SAT];
    intervalRow[11] = m_measurement.intervals[Interval::SAT];
    for (int k = 0; k < kLeadCount; ++k) {
        m_measurement.st[std::size_t(k)] = exams.text(columnNamed(kStColumns[k]));
        m_exam.TabelaValores[4][std::size_t(k)] = m_measurement.st[std::size_t(k)];
    }
    for (const PointTable::Row row : {PointTable::X, PointTable::Y}) {
        for (int slot : kStoredPointSlots)
            m_measurement.points.v[row][std::size_t(slot)] =
                std::int32_t(exams.integer(columnNamed(PointTable::slotName(row, slot))));
    }

    // 4. to 8.
    m_texts.patientMenuCaption = kPatientMenu + m_exam.Nome.text();
    if (m_loadRecording)
        m_loadRecording(recording);
    if (m_afterRestore)
        m_afterRestore();
    return {};
}

FilingResult ExamStore::importExam()
{
    // "(null)" in the file stands for an empty field: a file without the patient's name names
    // nobody, and filing it would make a nameless patient.
    if (m_exam.Nome.text().trimmed().isEmpty()) {
        m_exam.SaveAborted = true;
        return StorageFailure::NoPatientName;
    }
    // A file whose recording holds fewer than two bytes brings no ECG to file.
    if (!m_samples.historyWrapped() && m_samples.historyWrite() <= 1) {
        m_exam.SaveAborted = true;
        return StorageFailure::NoEcg;
    }
    Database& db = m_data.database();
    // A message already shown in an earlier round (before the re-save question) is not repeated.
    QStringList said;
    const auto say = [&](const QString& text) {
        if (said.contains(text))
            return;
        said.append(text);
        m_messages.show(text);
    };
    bool agreed = false;
    for (;;) {
        // The searches run under the filing lock, so that of several workstations importing the
        // same file one files it and the others find it.
        if (!beginInTurn()) {
            m_exam.SaveAborted = true;
            return {StorageFailure::ExamWrite, db.lastError()};
        }
        const ResultOf<PatientMatch, StorageFailure> patient = findSamePatient();
        if (!patient)
            return abandon(patient.status());
        if (patient.value() == PatientMatch::Undecided)
            return abandon(StorageFailure::PatientUndecided);
        if (patient.value() != PatientMatch::Found) {
            // A namesake whose CPF or date of birth is another's is another person.
            say(patient.value() == PatientMatch::NoNamesake
                    ? QStringLiteral("Novo paciente")
                    : QStringLiteral("Homônimo: outro CPF ou data de nascimento; novo cadastro"));
            const FilingResult filed = fileNewPatient(agreed);
            if (!filed)
                m_exam.idPaciente = -1;
            return filed;
        }
        say(QStringLiteral("Paciente já existe"));
        const ResultOf<int, StorageFailure> exam = findExamByNumber(m_exam.Exame);
        if (!exam)
            return abandon(exam.status());
        const bool exists = exam.value() != -1;
        if (!exists) {
            say(QStringLiteral("Novo exame"));
        } else {
            say(QStringLiteral("Exame já existe"));
            if (m_data.TExames().text(ExamField::of(ExamFieldId::Laudo).columnName()).size() >= 11) {
                db.rollback();
                say(QStringLiteral("Já foi Laudado"));
                return ExamFiling::AlreadyReported;
            }
        }
        m_exam.SaveAborted = false;
        if (std::optional<FilingResult> filed = fileExam(exists, agreed, ReportMoment::AsRead))
            return *filed;
    }
}

FilingResult ExamStore::fileNewPatient(bool& agreed)
{
    // The new patient and its exam are filed together or not at all.
    Database& db = m_data.database();
    DataTable& patients = m_data.TPaciente();
    bool ok = patients.insert();
    for (const ExamField* f : ExamField::storedIn(ExamTable::Patients))
        ok = ok && patients.setText(f->columnName(), f->text(m_exam));
    ok = ok && patients.post();
    if (!ok) {
        const QString why = patients.lastError().isEmpty() ? db.lastError() : patients.lastError();
        patients.cancel();
        patients.close();
        return abandon({StorageFailure::PatientWrite, why});
    }
    // The row just written, not the first of that name: a namesake may stand before it.
    const qint64 written = patients.currentKey();
    patients.close();
    const ResultOf<int, StorageFailure> found = findPatientById(written);
    if (!found)
        return abandon(found.status());
    if (found.value() < 0)
        return abandon(StorageFailure::SavedPatientLost);
    // A new patient has no exams yet.
    m_exam.SaveAborted = false;
    return *fileExam(false, agreed, ReportMoment::AsRead);
}

Result<StorageFailure> ExamStore::saveReport()
{
    const QDateTime stamp = now();
    DataTable& exams = m_data.TExames();
    if (!exams.isActive())
        return StorageFailure::ExamTableClosed;
    if (!exams.hasCurrent())
        return StorageFailure::NoExam;
    Database& db = m_data.database();
    bool ok = beginInTurn(false) && exams.edit();
    // The report fields as typed, and the moment of the report.
    for (const ExamField* f : ExamField::storedIn(ExamTable::Exams)) {
        if (!f->report || !ok)
            continue;
        ok = exams.setText(f->columnName(),
                           f->rowSource == RowSource::Now ? stampText(*f, stamp) : m_texts.*f->controlText);
    }
    ok = ok && exams.post();
    if (ok && db.commit())
        return {};
    // Either the commit failed (the engine says why) or a step before it.
    const QString why = ok || exams.lastError().isEmpty() ? db.lastError() : exams.lastError();
    if (ok) {
        exams.moveToKey(exams.currentKey());
    } else {
        db.rollback();
        exams.cancel();
    }
    return {StorageFailure::ReportWrite, why};
}

void ExamStore::loadPatient()
{
    DataTable& patients = m_data.TPaciente();
    if (!patients.isActive() || !patients.hasCurrent())
        return;
    const QString today = shortDateText(now().date());
    QString name;
    for (const ExamField* f : ExamField::storedIn(ExamTable::Patients)) {
        const QString stored = patients.text(f->columnName());
        f->setText(m_exam, f->trimmedFromRow ? stored.trimmed() : stored);
        // The windows show the name without its trailing blanks, and a missing date of birth as
        // today in the patient window.
        const QString shown = f->id == ExamFieldId::Nome ? withoutTrailingBlanks(stored) : stored;
        if (f->id == ExamFieldId::Nome)
            name = shown;
        m_texts.*f->registrationText = shown;
        m_texts.*f->controlText = f->kind == ColumnKind::Date && shown.isEmpty() ? today : shown;
    }
    m_texts.patientMenuCaption = kPatientMenu + name;
}

Result<StorageFailure> ExamStore::insertPatient()
{
    return writePatient(true);
}

Result<StorageFailure> ExamStore::updatePatient()
{
    return writePatient(false);
}

Result<StorageFailure> ExamStore::writePatient(bool insert)
{
    DataTable& patients = m_data.TPaciente();
    Database& db = m_data.database();
    bool ok = patients.open() && beginInTurn(false);
    const bool began = ok;
    ok = ok && (insert ? patients.insert() : patients.edit());
    for (const ExamField* f : ExamField::storedIn(ExamTable::Patients)) {
        const QString& typed = m_texts.*f->registrationText;
        // A date still showing the empty mask is left as it was.
        if (ok && !(f->kind == ColumnKind::Date && typed == QLatin1String("  /  /    ")))
            ok = patients.setText(f->columnName(), typed);
    }
    ok = ok && patients.post();
    if (ok && db.commit()) {
        // The patient written is the open exam's, whoever else bears the name.
        m_exam.idPaciente = std::int32_t(patients.currentKey());
        patients.close();
        return {};
    }
    const QString why = patients.lastError().isEmpty() || ok ? db.lastError() : patients.lastError();
    if (began && !ok)
        db.rollback();
    patients.cancel();
    patients.close();
    return {insert ? StorageFailure::PatientWrite : StorageFailure::PatientRewrite, why};
}

void ExamStore::showExamData()
{
    for (const ExamField& f : ExamField::all()) {
        if (f.controlText)
            m_texts.*f.controlText = f.text(m_exam);
    }
}

} // namespace quorvex
