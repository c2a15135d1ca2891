#include "storage/examstore.h"

#include "capture/leadsamples.h"
#include "measurement/measurementset.h"
#include "platform/database.h"
#include "platform/messagesink.h"
#include "storage/curveimage.h"
#include "storage/datamodule.h"
#include "storage/examdata.h"
#include "storage/examfield.h"
#include "storage/examwindowtexts.h"

#include <algorithm>
#include <optional>

namespace quorvex {

namespace {

const QString kPatientMenu = QStringLiteral("    Paciente  :  ");

QString withoutTrailingBlanks(QString s)
{
    while (!s.isEmpty() && s.back().isSpace())
        s.chop(1);
    return s;
}

QString field(const char* name)
{
    return QString::fromUtf8(name);
}

// Today's date or the current time, for a date or time field.
QString stampText(const ExamField& f, const QDateTime& stamp)
{
    return f.kind == ColumnKind::Time ? longTimeText(stamp.time()) : shortDateText(stamp.date());
}

// What saveExamRecord stores in the exam row for a text field; nothing when the column keeps its
// value.
std::optional<QString> rowText(const ExamField& f, const ExamData& exam, const ExamWindowTexts& texts,
                               const QDateTime& stamp)
{
    switch (f.rowSource) {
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

ExamStore::ExamStore(DataModule& data, ExamData& exam, MeasurementSet& measurement, LeadSamples& samples,
                     ExamWindowTexts& texts, MessageSink& messages)
    : m_data(data), m_exam(exam), m_measurement(measurement), m_samples(samples), m_texts(texts),
      m_messages(messages)
{}

QDateTime ExamStore::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

DataTable::Lookup ExamStore::locateOrReport(DataTable& table, const QString& field, const QString& value,
                                            const QString& failure, DataTable::EmptyText empty)
{
    const DataTable::Lookup found =
        table.open() ? table.locate(field, value, empty) : DataTable::Lookup::Failed;
    if (found == DataTable::Lookup::Failed) {
        const QString why = table.lastError();
        table.close();
        m_lookupFailure = why.isEmpty() ? failure : failure + QLatin1Char('\n') + why;
        m_messages.show(m_lookupFailure);
        m_lookupFailed = true;
    }
    return found;
}

int ExamStore::findPatientByName()
{
    DataTable& patients = m_data.TPaciente();
    m_exam.idPaciente = -1;
    const DataTable::Lookup found =
        locateOrReport(patients, QStringLiteral("Nome"), m_exam.Nome,
                       QStringLiteral("Erro Banco de dados : Tabela Busca Paciente"));
    if (found != DataTable::Lookup::Found)
        return -1;
    m_exam.idPaciente = std::int32_t(patients.currentKey());
    return m_exam.idPaciente;
}

int ExamStore::findExamByNumber(const QString& number)
{
    DataTable& exams = m_data.TExames();
    // An exam without a number is found like any other: its "Exame" is empty (stored as null).
    const DataTable::Lookup found = locateOrReport(exams, QStringLiteral("Exame"), number,
                                                   QStringLiteral("Erro Banco de dados : Tabela Busca Exame"),
                                                   DataTable::EmptyText::MatchesEmpty);
    if (found != DataTable::Lookup::Found)
        return -1;
    // A stored number that is not a number still counts as found.
    return std::max(0, exams.text(QStringLiteral("Exame")).trimmed().toInt());
}

StoreResult ExamStore::abandon(const QString& message, bool show)
{
    m_data.database().rollback();
    m_exam.SaveAborted = true;
    if (show)
        m_messages.show(message);
    return {StoreResult::Outcome::Failed, message};
}

StoreResult ExamStore::saveExamRecord()
{
    DataTable& exams = m_data.TExames();
    if (!exams.isActive())
        return {StoreResult::Outcome::Failed,
                QStringLiteral("Erro Banco de dados : tabela de exames fechada")};
    m_exam.SaveAborted = false;
    Database& db = m_data.database();
    bool agreed = false;
    for (;;) {
        if (!db.beginExclusive(kFilingLock)) {
            m_exam.SaveAborted = true;
            const QString message =
                QStringLiteral("Erro Banco de dados : Tabela Grava Exame\n") + db.lastError();
            m_messages.show(message);
            return {StoreResult::Outcome::Failed, message};
        }
        m_lookupFailed = false;
        const bool exists = findExamByNumber(m_exam.Exame) != -1;
        if (m_lookupFailed) {
            // The search already told the user; without it a second row of the same exam could appear.
            return abandon(m_lookupFailure, false);
        }
        bool retry = false;
        StoreResult result = fileExam(exists, agreed, retry);
        if (!retry)
            return result;
    }
}

StoreResult ExamStore::fileExam(bool exists, bool& agreed, bool& retry)
{
    retry = false;
    if (m_exam.CarimboColeta.size() <= 3)
        return abandon(QStringLiteral("Exame não tem eletrocardiograma"));
    if (exists && !agreed) {
        // No lock is held while the user decides; the caller searches again afterwards.
        m_data.database().rollback();
        if (!m_messages.confirm(QStringLiteral("Confirmação de Regravação"),
                                QStringLiteral("Exame já existe , regravar exame ?"))) {
            m_exam.SaveAborted = true;
            return {StoreResult::Outcome::NotStored, {}};
        }
        agreed = true;
        retry = true;
        return {};
    }
    return writeExamRow(exists);
}

StoreResult ExamStore::writeExamRow(bool exists)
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
    if (ok)
        curveToImage();

    // The report is stored only when there is one: a report memo of 11 characters or more.
    const bool withReport = m_texts.Memo2.size() >= 11;
    for (const ExamField* f : ExamField::storedIn(ExamTable::Exams)) {
        if (!ok)
            break;
        if (f->byte) {
            ok = exams.setInteger(f->columnName(), m_exam.*f->byte);
        } else if (f->report && !withReport) {
            ok = exams.setText(f->columnName(), QString());
        } else if (const std::optional<QString> value = rowText(*f, m_exam, m_texts, stamp)) {
            ok = exams.setText(f->columnName(), *value);
        }
    }
    for (int i = 0; i < kIntervalCount && ok; ++i)
        ok = exams.setText(field(kIntervalColumns[i]), m_measurement.intervals[std::size_t(i)].trimmed());
    for (int k = 0; k < kLeadCount && ok; ++k)
        ok = exams.setText(field(kStColumns[k]), m_measurement.st[std::size_t(k)].trimmed());
    for (const PointTable::Row row : {PointTable::X, PointTable::Y}) {
        for (int slot : kStoredPointSlots) {
            ok = ok && exams.setInteger(field(PointTable::slotName(row, slot)),
                                        m_measurement.points.v[row][std::size_t(slot)]);
        }
    }
    ok = ok && exams.post();
    QString why = ok ? QString() : (exams.lastError().isEmpty() ? db.lastError() : exams.lastError());
    if (ok && db.commit())
        return {StoreResult::Outcome::Stored, {}};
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
    const QString message = QStringLiteral("Erro Banco de dados : Tabela Grava Exame\n") + why;
    m_messages.show(message);
    return {StoreResult::Outcome::Failed, message};
}

bool ExamStore::curveToImage()
{
    DataTable& exams = m_data.TExames();
    if (!exams.isActive())
        return false;
    const QByteArray picture = CurveImage::fromHistory(m_samples);
    bool ok = false;
    if (exams.isEditing()) {
        ok = exams.setBytes(QStringLiteral("Curva"), picture);
    } else if (exams.hasCurrent()) {
        Database& db = m_data.database();
        ok = db.begin() && exams.edit() && exams.setBytes(QStringLiteral("Curva"), picture) && exams.post();
        if (ok && !db.commit()) {
            ok = false;
            exams.moveToKey(exams.currentKey());
        } else if (!ok) {
            db.rollback();
            exams.cancel();
        }
    }
    if (!ok)
        m_messages.show(QStringLiteral("Arquivo não salvo de ECG"));
    return ok;
}

void ExamStore::restoreExamRecord()
{
    DataTable& exams = m_data.TExames();
    if (!exams.isActive() || !exams.hasCurrent())
        return;

    // 1. The recording.
    const QByteArray picture = exams.bytes(QStringLiteral("Curva"));
    if (picture.size() < 10 || CurveImage::toHistory(picture, m_samples) < 0) {
        m_messages.show(QStringLiteral("Arquivo sem curva de ECG"));
        m_samples.historyWrite = 1;
        m_samples.historyOldest = 0;
        m_samples.historyWrapped = false;
        for (int k = 0; k < kLeadCount; ++k)
            std::fill_n(m_samples.lead() + k * LeadSamples::kSamplesPerLead, LeadSamples::kClearedOnNewExam,
                        0);
    }

    // 2. The fields, into the open exam and the patient window.
    for (const ExamField* f : ExamField::storedIn(ExamTable::Exams)) {
        if (f->byte) {
            m_exam.*f->byte = std::uint8_t(exams.integer(f->columnName()));
            continue;
        }
        const QString stored = exams.text(f->columnName());
        const QString value = f->trimmedFromRow ? stored.trimmed() : stored;
        f->setText(m_exam, value);
        if (f->controlText)
            m_texts.*f->controlText = value;
        // The stamp takes the date, then the time: it ends as the time.
        if (f->collectionStamp)
            m_exam.CarimboColeta = value;
    }
    m_texts.uncheckReportPhrases = true;

    // 3. Measured values and points.
    auto& intervalRow = m_exam.TabelaValores[5];
    for (int i = 0; i < kIntervalCount; ++i) {
        m_measurement.intervals[std::size_t(i)] = exams.text(field(kIntervalColumns[i]));
        intervalRow[std::size_t(i)] = m_measurement.intervals[std::size_t(i)];
    }
    intervalRow[10] = m_measurement.intervals[Interval::SAT];
    intervalRow[11] = m_measurement.intervals[Interval::SAT];
    for (int k = 0; k < kLeadCount; ++k) {
        m_measurement.st[std::size_t(k)] = exams.text(field(kStColumns[k]));
        m_exam.TabelaValores[4][std::size_t(k)] = m_measurement.st[std::size_t(k)];
    }
    for (const PointTable::Row row : {PointTable::X, PointTable::Y}) {
        for (int slot : kStoredPointSlots)
            m_measurement.points.v[row][std::size_t(slot)] =
                std::int32_t(exams.integer(field(PointTable::slotName(row, slot))));
    }

    // 4. to 8.
    m_texts.patientMenuCaption = kPatientMenu + m_exam.Nome.text();
    m_samples.rebuildFromHistory();
    if (m_afterRestore)
        m_afterRestore();
}

StoreResult ExamStore::importExam()
{
    // "(null)" in the file stands for an empty field: a file without the patient's name names
    // nobody, and filing it would make a nameless patient.
    if (m_exam.Nome.text().trimmed().isEmpty()) {
        m_exam.SaveAborted = true;
        const QString message = QStringLiteral("Arquivo sem nome do paciente, exame não importado");
        m_messages.show(message);
        return {StoreResult::Outcome::Failed, message};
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
        if (!db.beginExclusive(kFilingLock)) {
            m_exam.SaveAborted = true;
            const QString message =
                QStringLiteral("Erro Banco de dados : Tabela Grava Exame\n") + db.lastError();
            m_messages.show(message);
            return {StoreResult::Outcome::Failed, message};
        }
        m_lookupFailed = false;
        bool retry = false;
        if (findPatientByName() < 0) {
            if (m_lookupFailed)
                return abandon(m_lookupFailure, false);
            say(QStringLiteral("Novo paciente"));
            // The new patient and its exam are filed together or not at all.
            DataTable& patients = m_data.TPaciente();
            bool ok = patients.insert();
            for (const ExamField* f : ExamField::storedIn(ExamTable::Patients))
                ok = ok && patients.setText(f->columnName(), f->text(m_exam));
            ok = ok && patients.post();
            if (!ok) {
                const QString why = patients.lastError().isEmpty() ? db.lastError() : patients.lastError();
                patients.cancel();
                patients.close();
                m_exam.idPaciente = -1;
                return abandon(QStringLiteral("Erro Banco de dados : Tabela Grava Paciente\n") + why);
            }
            patients.close();
            if (findPatientByName() < 0) {
                m_exam.idPaciente = -1;
                return m_lookupFailed ? abandon(m_lookupFailure, false)
                                      : abandon(QStringLiteral("Erro Banco de dados : Tabela Grava Paciente\n"
                                                               "o paciente gravado não foi encontrado"));
            }
            // A new patient has no exams yet.
            m_exam.SaveAborted = false;
            const StoreResult result = fileExam(false, agreed, retry);
            if (result.failed())
                m_exam.idPaciente = -1;
            return result;
        }
        say(QStringLiteral("Paciente já existe"));
        const bool exists = findExamByNumber(m_exam.Exame) != -1;
        if (m_lookupFailed)
            return abandon(m_lookupFailure, false);
        if (!exists) {
            say(QStringLiteral("Novo exame"));
        } else {
            say(QStringLiteral("Exame já existe"));
            if (m_data.TExames().text(QStringLiteral("Laudo")).size() >= 11) {
                db.rollback();
                say(QStringLiteral("Já foi Laudado"));
                return {StoreResult::Outcome::NotStored, {}};
            }
        }
        m_exam.SaveAborted = false;
        StoreResult result = fileExam(exists, agreed, retry);
        if (!retry)
            return result;
    }
}

void ExamStore::saveReport()
{
    const QDateTime stamp = now();
    DataTable& exams = m_data.TExames();
    if (!exams.isActive() || !exams.hasCurrent())
        return;
    Database& db = m_data.database();
    bool ok = db.begin() && exams.edit();
    // The report fields as typed, and the moment of the report.
    for (const ExamField* f : ExamField::storedIn(ExamTable::Exams)) {
        if (!f->report || !ok)
            continue;
        ok = exams.setText(f->columnName(),
                           f->rowSource == RowSource::Now ? stampText(*f, stamp) : m_texts.*f->controlText);
    }
    ok = ok && exams.post();
    const QString why = exams.lastError().isEmpty() ? db.lastError() : exams.lastError();
    if (ok && db.commit())
        return;
    if (ok) {
        exams.moveToKey(exams.currentKey());
    } else {
        db.rollback();
        exams.cancel();
    }
    m_messages.show(QStringLiteral("Erro Banco de dados : Tabela Grava Laudo\n") + why);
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

bool ExamStore::insertPatient()
{
    return writePatient(true);
}

bool ExamStore::updatePatient()
{
    return writePatient(false);
}

bool ExamStore::writePatient(bool insert)
{
    DataTable& patients = m_data.TPaciente();
    Database& db = m_data.database();
    bool ok = patients.open() && db.begin();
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
        patients.close();
        return true;
    }
    QString why = patients.lastError().isEmpty() || ok ? db.lastError() : patients.lastError();
    if (began && !ok)
        db.rollback();
    patients.cancel();
    patients.close();
    const QString message = insert ? QStringLiteral("Erro Banco de dados : Tabela Grava Paciente")
                                   : QStringLiteral("Erro Banco de dados : Tabela ReGrava Paciente");
    m_messages.show(why.isEmpty() ? message : message + QLatin1Char('\n') + why);
    return false;
}

void ExamStore::showExamData()
{
    for (const ExamField& f : ExamField::all()) {
        if (f.controlText)
            m_texts.*f.controlText = f.text(m_exam);
    }
}

} // namespace quorvex
