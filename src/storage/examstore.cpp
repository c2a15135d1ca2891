#include "storage/examstore.h"

#include "capture/leadsamples.h"
#include "format/examtexts.h"
#include "format/parsers.h"
#include "format/texts.h"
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
#include "storage/recordadapter.h"

#include <algorithm>
#include <optional>

namespace quorvex {

namespace {

const QString kPatientMenu = QStringLiteral("    Paciente  :  ");

// Makes the row of `key` the table's current one, as a search that found it does; false with the
// table's reason when the table cannot be read.
bool follow(DataTable& table, qint64 key)
{
    return table.open() && table.moveToKey(key) != DataTable::Lookup::Failed;
}

// A failed search closes its table, as a failed read of it always has.
template <typename Failed>
Failed closing(DataTable& table, Failed failure)
{
    table.close();
    return failure;
}

} // namespace

ExamStore::ExamStore(DataModule& data, ExamData& exam, MeasurementSet& measurement,
                     const LeadSamples& samples, ExamWindowTexts& texts, MessageSink& messages)
    : m_data(data), m_exam(exam), m_measurement(measurement), m_samples(samples), m_texts(texts),
      m_messages(messages), m_store(data.database())
{}

QDateTime ExamStore::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

domain::Exam ExamStore::rowExam() const
{
    return examFrom(m_exam, m_measurement, &m_texts);
}

QByteArray ExamStore::picture() const
{
    return CurveImage::fromRecording(recordingOf(m_samples), m_samples.historyWrapped());
}

domain::PatientId ExamStore::shownPatient() const
{
    const QVariant& master = m_data.TExames().masterValue();
    return master.isNull() ? domain::PatientId{} : domain::PatientId{master.toLongLong()};
}

ResultOf<int, StorageFailure> ExamStore::findPatientByName()
{
    DataTable& patients = m_data.TPaciente();
    m_exam.idPaciente = -1;
    if (!patients.open())
        return closing(patients,
                       ResultOf<int, StorageFailure>(StorageFailure::PatientSearch, patients.lastError()));
    const auto found = m_store.firstPatientNamed(m_exam.Nome);
    if (!found)
        return closing(patients, ResultOf<int, StorageFailure>(found.status()));
    if (found.value()) {
        if (!follow(patients, found.value()->id.value))
            return closing(
                patients, ResultOf<int, StorageFailure>(StorageFailure::PatientSearch, patients.lastError()));
        m_exam.idPaciente = std::int32_t(found.value()->id.value);
    }
    return int(m_exam.idPaciente);
}

ResultOf<std::vector<qint64>, StorageFailure> ExamStore::patientsNamed()
{
    DataTable& patients = m_data.TPaciente();
    using Keys = ResultOf<std::vector<qint64>, StorageFailure>;
    if (!patients.open())
        return closing(patients, Keys(StorageFailure::PatientSearch, patients.lastError()));
    const auto named = m_store.patientsNamed(m_exam.Nome);
    if (!named)
        return closing(patients, Keys(named.status()));
    std::vector<qint64> keys;
    for (const domain::PatientId id : named.value())
        keys.push_back(id.value);
    return keys;
}

ResultOf<int, StorageFailure> ExamStore::findPatientById(qint64 id)
{
    DataTable& patients = m_data.TPaciente();
    m_exam.idPaciente = -1;
    using Found = ResultOf<int, StorageFailure>;
    if (!patients.open())
        return closing(patients, Found(StorageFailure::PatientSearch, patients.lastError()));
    const auto loaded = m_store.loadPatient(domain::PatientId{id});
    if (!loaded)
        return closing(patients, Found(loaded.status()));
    if (loaded.value()) {
        if (!follow(patients, id))
            return closing(patients, Found(StorageFailure::PatientSearch, patients.lastError()));
        m_exam.idPaciente = std::int32_t(id);
    }
    return int(m_exam.idPaciente);
}

ResultOf<PatientMatch, StorageFailure> ExamStore::findSamePatient()
{
    DataTable& patients = m_data.TPaciente();
    m_exam.idPaciente = -1;
    using Match = ResultOf<PatientMatch, StorageFailure>;
    if (!patients.open())
        return closing(patients, Match(StorageFailure::PatientSearch, patients.lastError()));
    const auto same = m_store.samePatient(examFrom(m_exam).patientData);
    if (!same)
        return closing(patients, Match(same.status()));
    // The table shows the patient found, or the last namesake looked at.
    if (same.value().patient.valid() && !follow(patients, same.value().patient.value))
        return closing(patients, Match(StorageFailure::PatientSearch, patients.lastError()));
    if (same.value().match == PatientMatch::Found)
        m_exam.idPaciente = std::int32_t(same.value().patient.value);
    return same.value().match;
}

ResultOf<int, StorageFailure> ExamStore::findExamByNumber(const QString& number)
{
    DataTable& exams = m_data.TExames();
    using Found = ResultOf<int, StorageFailure>;
    if (!exams.open())
        return closing(exams, Found(StorageFailure::ExamSearch, exams.lastError()));
    // The exams of the patient the exams' table shows; one without a number is found like any other.
    const auto found = m_store.findExam(shownPatient(), number);
    if (!found)
        return closing(exams, Found(found.status()));
    if (!found.value())
        return -1;
    if (!follow(exams, found.value()->id.value))
        return closing(exams, Found(StorageFailure::ExamSearch, exams.lastError()));
    // A stored number that is not a number still counts as found.
    return std::max(0, found.value()->number.trimmed().toInt());
}

FilingResult ExamStore::filed(const ResultOf<SavedExam, StorageFailure>& saved)
{
    if (!saved) {
        m_exam.SaveAborted = true;
        // A failed search closes its table.
        if (saved.reason() == StorageFailure::ExamSearch)
            m_data.TExames().close();
        else if (saved.reason() == StorageFailure::PatientSearch)
            m_data.TPaciente().close();
        return saved.status();
    }
    const SavedExam& s = saved.value();
    if (s.filing != ExamFiling::AlreadyReported)
        m_exam.SaveAborted = s.filing != ExamFiling::Stored;
    // The exams' table shows the exam found or written.
    if (s.exam.valid())
        follow(m_data.TExames(), s.exam.value);
    return s.filing;
}

FilingResult ExamStore::saveExamRecord()
{
    if (!m_data.TExames().isActive())
        return StorageFailure::ExamTableClosed;
    m_exam.SaveAborted = false;
    const domain::Exam exam = rowExam();
    const FilingRequest request{
        exam, m_exam.Exame, shownPatient(), picture(), m_exam.CarimboColeta, m_texts.registryUserName, now()};
    return filed(m_store.saveExam(request, m_messages));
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
    domain::Exam exam = rowExam();
    // The patient is the exam file's, whatever the patient window shows.
    exam.patientData = examFrom(m_exam).patientData;
    const FilingRequest request{
        exam, m_exam.Exame, {}, picture(), m_exam.CarimboColeta, m_texts.registryUserName, now()};
    domain::PatientId patient{m_exam.idPaciente};
    const ResultOf<SavedExam, StorageFailure> saved = m_store.importExam(request, m_messages, patient);
    m_exam.idPaciente = patient.valid() ? std::int32_t(patient.value) : -1;
    // The patients' table shows the exam's patient.
    if (patient.valid())
        follow(m_data.TPaciente(), patient.value);
    return filed(saved);
}

Result<StorageFailure> ExamStore::curveToImage()
{
    DataTable& exams = m_data.TExames();
    if (!exams.isActive())
        return StorageFailure::ExamTableClosed;
    if (!exams.hasCurrent())
        return StorageFailure::CurveNotSaved;
    const qint64 key = exams.currentKey();
    const Result<StorageFailure> saved = m_store.saveRecording(domain::ExamId{key}, picture());
    exams.moveToKey(key);
    return saved;
}

Result<StorageFailure> ExamStore::restoreExamRecord()
{
    DataTable& exams = m_data.TExames();
    if (!exams.isActive())
        return StorageFailure::ExamTableClosed;
    if (!exams.hasCurrent())
        return StorageFailure::NoExam;
    return restoreExam(domain::ExamId{exams.currentKey()});
}

Result<StorageFailure> ExamStore::restoreExam(domain::ExamId id)
{
    const ResultOf<StoredExam, StorageFailure> loaded = m_store.loadExam(id);
    if (!loaded)
        return loaded.status();
    const domain::Exam& exam = loaded.value().exam;

    // 1. The recording; without it the exam is shown without its traces.
    const std::optional<domain::Recording>& recording = loaded.value().recording;
    if (!recording)
        m_messages.show(storageMessage(StorageFailure::NoCurve));

    // 2. The fields, into the open exam and the patient window.
    for (const ExamField* f : ExamField::storedIn(ExamTable::Exams)) {
        if (f->byte) {
            m_exam.*f->byte = f->id == ExamFieldId::Ganho ? exam.gain : exam.filter;
            continue;
        }
        const QString value = format::fieldText(exam, domainId(f->id));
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
    const domain::Measurements& m = exam.measurements;
    auto& intervalRow = m_exam.TabelaValores[5];
    for (int i = 0; i < kIntervalCount; ++i) {
        m_measurement.intervals[std::size_t(i)] = format::resultText(domain::Interval(i), m.intervals[i]);
        intervalRow[std::size_t(i)] = m_measurement.intervals[std::size_t(i)];
    }
    intervalRow[10] = m_measurement.intervals[Interval::SAT];
    intervalRow[11] = m_measurement.intervals[Interval::SAT];
    for (int k = 0; k < kLeadCount; ++k) {
        m_measurement.st[std::size_t(k)] = format::levelText(m.st[k]);
        m_exam.TabelaValores[4][std::size_t(k)] = m_measurement.st[std::size_t(k)];
    }
    for (const PointTable::Row row : {PointTable::X, PointTable::Y}) {
        for (int slot : kStoredPointSlots)
            m_measurement.points.v[row][std::size_t(slot)] = m.points.v[row][std::size_t(slot)];
    }

    // 4. to 8.
    m_texts.patientMenuCaption = kPatientMenu + m_exam.Nome.text();
    if (m_loadRecording)
        m_loadRecording(recording);
    if (m_afterRestore)
        m_afterRestore();
    return {};
}

Result<StorageFailure> ExamStore::saveReport()
{
    const QDateTime stamp = now();
    DataTable& exams = m_data.TExames();
    if (!exams.isActive())
        return StorageFailure::ExamTableClosed;
    if (!exams.hasCurrent())
        return StorageFailure::NoExam;
    const qint64 key = exams.currentKey();
    const Result<StorageFailure> saved =
        m_store.saveReport(domain::ExamId{key}, rowExam(), stamp, m_messages);
    // The table shows the row as stored, with the report or without it.
    exams.moveToKey(key);
    return saved;
}

void ExamStore::loadPatient()
{
    DataTable& patients = m_data.TPaciente();
    if (!patients.isActive() || !patients.hasCurrent())
        return;
    loadPatient(domain::PatientId{patients.currentKey()});
}

void ExamStore::loadPatient(domain::PatientId id)
{
    const auto loaded = m_store.loadPatient(id);
    if (!loaded || !loaded.value())
        return;
    const domain::Patient& patient = *loaded.value();
    const QString today = shortDateText(now().date());
    QString name;
    for (const ExamField* f : ExamField::storedIn(ExamTable::Patients)) {
        const QString stored = format::fieldText(patient, domainId(f->id));
        f->setText(m_exam, f->trimmedFromRow ? stored.trimmed() : stored);
        // The windows show the name without its trailing blanks, and a missing date of birth as
        // today in the patient window.
        const QString shown = f->id == ExamFieldId::Nome ? format::withoutTrailingBlanks(stored) : stored;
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
    const StorageFailure failure = insert ? StorageFailure::PatientWrite : StorageFailure::PatientRewrite;
    if (!patients.open())
        return closing(patients, Result<StorageFailure>(failure, patients.lastError()));
    // The registration window's texts; a date still showing the empty mask is left as it was.
    domain::Exam typed;
    for (const ExamField* f : ExamField::storedIn(ExamTable::Patients))
        format::setFieldText(typed, domainId(f->id), m_texts.*f->registrationText);
    domain::Patient patient = typed.patientData;
    if (insert) {
        const auto written = m_store.insertPatient(patient, m_messages);
        if (!written)
            return closing(patients, Result<StorageFailure>(written.status()));
        // The patient written is the open exam's, whoever else bears the name.
        m_exam.idPaciente = std::int32_t(written.value().value);
        patients.close();
        return {};
    }
    // Over the patient the table shows.
    if (!patients.hasCurrent())
        return closing(patients,
                       Result<StorageFailure>(
                           failure, QStringLiteral("tabela %1 sem registro").arg(patients.def().name)));
    patient.id = domain::PatientId{patients.currentKey()};
    if (const Result<StorageFailure> written = m_store.updatePatient(patient, m_messages); !written)
        return closing(patients, written);
    m_exam.idPaciente = std::int32_t(patient.id.value);
    patients.close();
    return {};
}

void ExamStore::showExamData()
{
    for (const ExamField& f : ExamField::all()) {
        if (f.controlText)
            m_texts.*f.controlText = f.text(m_exam);
    }
}

} // namespace quorvex
