/*
 * Reads and writes exam rows of the patient table through the database wrapper. Grid pages come
 * from a keyset read of gridColumns, and findExam looks up one exam by patient and number.
 * loadExam selects examColumns and walks the row with a single running index, in the same order,
 * to rebuild a domain::Exam. writeExam fills a RowWrite from the field table, the results, the ST
 * levels and the stored point slots, then updates the given row or inserts a new one. writeReport
 * and writeRecording update only the report columns or the curve.
 */
#include "storage/examrecords.h"

#include "format/examtexts.h"
#include "format/parsers.h"
#include "format/texts.h"
#include "platform/database.h"
#include "storage/clinicalvalues.h"
#include "storage/curveimage.h"
#include "storage/examdata.h"
#include "storage/examfield.h"
#include "storage/rowwrite.h"
#include "storage/tableschema.h"

namespace quorvex {

namespace {

const TableDef& table()
{
    return TableDef::paciente();
}

// Precondition: the name must be a column of the table, because the index it gives is used without
// a check.
const ColumnDef& columnOf(const QString& name)
{
    return table().columns[std::size_t(table().columnIndex(name))];
}

const QString kPatientColumn = QStringLiteral("idPaciente");
const QString kCurveColumn = QStringLiteral("Curva");

QString numberColumn()
{
    return ExamField::of(ExamFieldId::Exame).columnName();
}

QDate dateOf(const QVariant& value)
{
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    // Text is read as ISO, using only its first ten characters, so a time part after the date is
    // dropped. Any other text gives an invalid QDate.
    return QDate::fromString(value.toString().left(10), Qt::ISODate);
}

QTime timeOf(const QVariant& value)
{
    if (value.typeId() == QMetaType::QTime)
        return value.toTime();
    // Only "HH:mm:ss" is accepted, so a time without seconds gives an invalid QTime.
    return QTime::fromString(value.toString(), QStringLiteral("HH:mm:ss"));
}

// The grid's columns, in ExamRow's order.
const QStringList& gridColumns()
{
    // The order must match the indices 0 to 10 that gridRow reads.
    static const QStringList columns = {QStringLiteral("Exame"),
                                        QStringLiteral("MedLaudo"),
                                        QStringLiteral("CRMLaudo"),
                                        QStringLiteral("DataLaudo"),
                                        QStringLiteral("HoraLaudo"),
                                        QStringLiteral("NomeColeta"),
                                        QStringLiteral("DataColeta"),
                                        QStringLiteral("HoraColeta"),
                                        QStringLiteral("UsuarioModificacao"),
                                        QStringLiteral("DataModificacao"),
                                        QStringLiteral("HoraModificacao")};
    return columns;
}

ExamRow gridRow(const PageRow& row)
{
    const QVariantList& v = row.values;
    ExamRow e;
    e.id = domain::ExamId{row.key.id};
    e.key = row.key;
    // value(i) gives an empty QVariant past the end of the list, so a short row gives empty texts
    // and invalid dates.
    e.number = v.value(0).toString();
    e.reportingPhysician = v.value(1).toString();
    e.reportingCrm = v.value(2).toString();
    e.reportDate = dateOf(v.value(3));
    e.reportTime = timeOf(v.value(4));
    e.collector = v.value(5).toString();
    e.collectionDate = dateOf(v.value(6));
    e.collectionTime = timeOf(v.value(7));
    e.modifiedBy = v.value(8).toString();
    e.modificationDate = dateOf(v.value(9));
    e.modificationTime = timeOf(v.value(10));
    return e;
}

// The columns loadExam reads, in the order it reads them: the exam's fields, the results, the ST
// levels, the marked points, then the patient and the recording.
QStringList examColumns()
{
    // The order must match the index walk in loadExam; any change here needs the same change
    // there.
    QStringList names;
    for (const ExamField* f : ExamField::storedIn(ExamTable::Exams))
        names.append(f->columnName());
    for (const char* c : kIntervalColumns)
        names.append(QString::fromUtf8(c));
    for (const char* c : kStColumns)
        names.append(QString::fromUtf8(c));
    for (const PointTable::Row row : {PointTable::X, PointTable::Y}) {
        for (int slot : kStoredPointSlots)
            names.append(QString::fromUtf8(PointTable::slotName(row, slot)));
    }
    names.append(kPatientColumn);
    names.append(kCurveColumn);
    return names;
}

// Today's date or the current time, for a date or time field.
QString stampText(const ExamField& f, const QDateTime& stamp)
{
    // A Time field gets the time with seconds, and any other kind gets the date.
    return f.kind == ColumnKind::Time ? longTimeText(stamp.time()) : shortDateText(stamp.date());
}

// What a field's column of the exam row is written with; nothing when the column keeps its value.
// An exam filed from an exam file keeps the moment of its report as the file holds it.
std::optional<QString> rowText(const ExamField& f, const domain::Exam& exam, const QDateTime& stamp,
                               ReportMoment moment)
{
    // For an exam read from a file, a field that would take the current moment takes the exam's
    // own text instead.
    const RowSource source =
        f.rowSource == RowSource::Now && moment == ReportMoment::AsRead ? RowSource::Exam : f.rowSource;
    const QString value = format::fieldText(exam, domainId(f.id));
    switch (source) {
    case RowSource::Control:
        return value;
    case RowSource::ControlTrimmed:
        return value.trimmed();
    case RowSource::Now:
        return stampText(f, stamp);
    case RowSource::Exam:
        break;
    }
    // A date or time that is no date or time leaves the stored one as it was.
    const bool dateOrTime = f.kind == ColumnKind::Date || f.kind == ColumnKind::Time;
    // An empty text, or one that does not start with a digit, gives nullopt. The column is then
    // not set, so an update keeps the stored value.
    if (dateOrTime && (value.isEmpty() || !value.front().isDigit()))
        return std::nullopt;
    return value;
}

} // namespace

ResultOf<Page<ExamRow>, StorageFailure> ExamRecords::examsOf(domain::PatientId patient,
                                                             const PageRequest& request)
{
    // The keyset is ordered by the exam number and filtered by the patient.
    KeysetSource source;
    source.table = table().name;
    source.key = table().key;
    source.sortColumn = numberColumn();
    source.columns = gridColumns();
    source.filterColumn = kPatientColumn;
    source.filterValue = patient.value;
    const auto rows = readWithOneMore(m_db, source, request);
    if (!rows)
        return {StorageFailure::ExamSearch, rows.detail()};
    Page<ExamRow> page;
    const std::vector<PageRow>& read = rows.value().rows;
    // `more` tells whether rows lie beyond the page in the direction read.
    if (request.forward) {
        for (const PageRow& r : read)
            page.rows.push_back(gridRow(r));
    } else {
        // A backward read is reversed, so the page lists its rows in the same order as a forward
        // page.
        for (auto r = read.rbegin(); r != read.rend(); ++r)
            page.rows.push_back(gridRow(*r));
    }
    (request.forward ? page.moreAfter : page.moreBefore) = rows.value().more;
    return page;
}

ResultOf<std::optional<FoundExam>, StorageFailure> ExamRecords::findExam(domain::PatientId patient,
                                                                         const QString& number)
{
    const QString column = quotedName(numberColumn());
    QString condition;
    QVariantList values = {patient.value};
    if (number.isEmpty()) {
        // An exam without a number is found like any other: its number is stored as null.
        condition = QStringLiteral("(%1 IS NULL OR %1 = '')").arg(column);
    } else {
        // When exactText gives nothing for the number, the search ends with no exam found and no
        // query is run.
        const std::optional<QVariant> value = exactText(number, columnOf(numberColumn()).width);
        if (!value)
            return std::optional<FoundExam>();
        condition = column + QStringLiteral(" = ?");
        values.append(*value);
    }
    const QString key = quotedName(table().key);
    // When several rows match, LIMIT 1 keeps the one with the lowest number text and then the
    // lowest key.
    const SqlResult r =
        m_db.exec(QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE %5 = ? AND %6 ORDER BY %2, %1 LIMIT 1")
                      .arg(key, column, quotedName(ExamField::of(ExamFieldId::Laudo).columnName()),
                           quotedName(table().name), quotedName(kPatientColumn), condition),
                  values);
    if (!r.ok)
        return {StorageFailure::ExamSearch, m_db.lastError()};
    if (r.rows.isEmpty())
        return std::optional<FoundExam>();
    const QVariantList& row = r.rows.first();
    return std::optional<FoundExam>(FoundExam{domain::ExamId{row.value(0).toLongLong()},
                                              row.value(1).toString(), row.value(2).toString()});
}

ResultOf<StoredExam, StorageFailure> ExamRecords::loadExam(domain::ExamId id)
{
    const QStringList columns = examColumns();
    QStringList quoted;
    for (const QString& c : columns)
        quoted.append(quotedName(c));
    const SqlResult r = m_db.exec(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
            .arg(quoted.join(QStringLiteral(", ")), quotedName(table().name), quotedName(table().key)),
        {id.value});
    if (!r.ok)
        return {StorageFailure::ExamSearch, m_db.lastError()};
    if (r.rows.isEmpty())
        return StorageFailure::NoExam;
    const QVariantList& row = r.rows.first();
    // i runs across the whole row in examColumns order and must advance once per column.
    int i = 0;
    StoredExam stored;
    domain::Exam& exam = stored.exam;
    exam.id = id;
    QString weight;
    QString height;
    for (const ExamField* f : ExamField::storedIn(ExamTable::Exams)) {
        const QVariant& v = row.at(i++);
        // Ganho goes to gain and any other byte field goes to filter, cut to 8 bits.
        if (f->byte) {
            (f->id == ExamFieldId::Ganho ? exam.gain : exam.filter) = std::uint8_t(v.toLongLong());
            continue;
        }
        // A time keeps its seconds: the report and the exports print the time it was taken.
        const QString text = columnText(columnOf(f->columnName()).kind, v, true);
        const QString trimmed = f->trimmedFromRow ? text.trimmed() : text;
        const QString value = f->measure ? measureText(trimmed) : trimmed;
        format::setFieldText(exam, domainId(f->id), value);
        // The weight and height are kept after trimming and measure conversion, for the index
        // below.
        if (f->id == ExamFieldId::Peso)
            weight = value;
        else if (f->id == ExamFieldId::Altura)
            height = value;
    }
    // The body-mass index is not stored: it follows from the weight and height.
    format::setFieldText(exam, domain::ExamFieldId::IMC, bodyMassIndexText(weight, height));
    domain::Measurements& m = exam.measurements;
    // kIntervalCount result columns come first, then kLeadCount ST columns.
    for (int k = 0; k < kIntervalCount; ++k)
        m.intervals[k] = format::result(domain::Interval(k), columnText(ColumnKind::Text, row.at(i++)));
    for (int k = 0; k < kLeadCount; ++k)
        m.st[k] = format::level(columnText(ColumnKind::Text, row.at(i++)));
    for (const PointTable::Row pointRow : {PointTable::X, PointTable::Y}) {
        for (int slot : kStoredPointSlots)
            m.points.v[pointRow][std::size_t(slot)] = std::int32_t(row.at(i++).toLongLong());
    }
    // The patient and the curve come last, matching examColumns.
    exam.patient = domain::PatientId{row.at(i++).toLongLong()};
    const QByteArray picture = row.at(i).toByteArray();
    // A picture shorter than 10 bytes leaves the recording empty.
    if (picture.size() >= 10)
        stored.recording = CurveImage::toRecording(picture);
    return stored;
}

ResultOf<domain::ExamId, StorageFailure> ExamRecords::writeExam(std::optional<domain::ExamId> over,
                                                                const ExamRowWrite& write)
{
    const domain::Exam& exam = write.exam;
    RowWrite row(table());
    // The modification stamp and user are set only when an existing row is updated.
    if (over) {
        row.setText(QStringLiteral("DataModificacao"), shortDateText(write.now.date()));
        row.setText(QStringLiteral("HoraModificacao"), longTimeText(write.now.time()));
        row.setText(QStringLiteral("UsuarioModificacao"), write.modifiedBy);
    }
    row.setInteger(kPatientColumn, exam.patient.value);
    // The rest of the row is stored even without its recording.
    row.setBytes(kCurveColumn, write.picture);
    // The report is stored only when there is one: a report text of 11 characters or more.
    const bool withReport =
        format::fieldText(exam, domain::ExamFieldId::Laudo).size() >= domain::Report::kShortestText;
    // Each field takes one of four paths: byte fields go in as integers, report fields are blanked
    // when there is no report, and the other fields take rowText or are left unset.
    for (const ExamField* f : ExamField::storedIn(ExamTable::Exams)) {
        if (f->byte) {
            row.setInteger(f->columnName(), f->id == ExamFieldId::Ganho ? exam.gain : exam.filter);
        } else if (f->report && !withReport) {
            row.setText(f->columnName(), QString());
        } else if (const std::optional<QString> value = rowText(*f, exam, write.now, write.moment)) {
            row.setText(f->columnName(), *value);
        }
    }
    const domain::Measurements& m = exam.measurements;
    // Result and ST texts are trimmed before being stored.
    for (int i = 0; i < kIntervalCount; ++i)
        row.setText(QString::fromUtf8(kIntervalColumns[i]),
                    format::resultText(domain::Interval(i), m.intervals[i]).trimmed());
    for (int k = 0; k < kLeadCount; ++k)
        row.setText(QString::fromUtf8(kStColumns[k]), format::levelText(m.st[k]).trimmed());
    // Only the stored slots are written, as integers.
    for (const PointTable::Row pointRow : {PointTable::X, PointTable::Y}) {
        for (int slot : kStoredPointSlots)
            row.setInteger(QString::fromUtf8(PointTable::slotName(pointRow, slot)),
                           m.points.v[pointRow][std::size_t(slot)]);
    }
    QString why;
    if (over) {
        // An update returns the same id it was given. A failed update returns the database's
        // reason.
        if (!row.update(m_db, over->value, &why))
            return {StorageFailure::ExamWrite, why};
        return *over;
    }
    // An insert returns the key of the new row.
    const std::optional<qint64> key = row.insert(m_db, &why);
    if (!key)
        return {StorageFailure::ExamWrite, why};
    return domain::ExamId{*key};
}

Result<StorageFailure> ExamRecords::writeReport(domain::ExamId id, const domain::Exam& exam,
                                                const QDateTime& now)
{
    RowWrite row(table());
    // Only report fields are set. Fields that take the current moment always get `now` here,
    // whatever moment the exam was filed with.
    for (const ExamField* f : ExamField::storedIn(ExamTable::Exams)) {
        if (f->report)
            row.setText(f->columnName(), f->rowSource == RowSource::Now
                                             ? stampText(*f, now)
                                             : format::fieldText(exam, domainId(f->id)));
    }
    QString why;
    if (!row.update(m_db, id.value, &why))
        return {StorageFailure::ReportWrite, why};
    return {};
}

Result<StorageFailure> ExamRecords::writeRecording(domain::ExamId id, const QByteArray& picture)
{
    RowWrite row(table());
    // Only the curve column is written, and the rest of the row keeps its values.
    row.setBytes(kCurveColumn, picture);
    QString why;
    if (!row.update(m_db, id.value, &why))
        return {StorageFailure::CurveNotSaved, why};
    return {};
}

} // namespace quorvex
