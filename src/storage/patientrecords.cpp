/*
 * Reads and writes the patients' table with SQL built from its table definition and field list,
 * every value bound. Grid searches use keyset paging, with the name column as the sort column and
 * four shown columns. Exact name lookups pass through exactText first, so a name that cannot be
 * stored returns nothing without a query. Whole patients are read by patientWhere, which selects
 * the field columns in field-table order and then the key, and rebuilds a domain::Patient through
 * a temporary Exam. Writes build a RowWrite the same way, from the field texts.
 */
#include "storage/patientrecords.h"

#include "domain/exam.h"
#include "format/examtexts.h"
#include "format/texts.h"
#include "platform/database.h"
#include "storage/examfield.h"
#include "storage/rowwrite.h"
#include "storage/tableschema.h"

#include <algorithm>

namespace quorvex {

namespace {

const TableDef& table()
{
    return TableDef::cadastro();
}

QString nameColumn()
{
    return ExamField::of(ExamFieldId::Nome).columnName();
}

const ColumnDef& columnOf(const QString& name)
{
    // Looks the column up by name in the table definition, for its kind and width.
    return table().columns[std::size_t(table().columnIndex(name))];
}

// The columns of a patient, in the order of the field table.
QString patientColumns()
{
    QStringList names;
    // This order is what patientFrom() relies on, reading the row by position.
    for (const ExamField* f : ExamField::storedIn(ExamTable::Patients))
        names.append(quotedName(f->columnName()));
    return names.join(QStringLiteral(", "));
}

domain::Patient patientFrom(const QVariantList& row, qint64 key)
{
    domain::Exam exam;
    int i = 0;
    for (const ExamField* f : ExamField::storedIn(ExamTable::Patients)) {
        // The column's kind sets how the stored value becomes text (dates as the windows show
        // them), and setFieldText reads that text into the exam.
        const QString stored = columnText(columnOf(f->columnName()).kind, row.value(i++));
        format::setFieldText(exam, domainId(f->id), stored);
    }
    // The id comes from the key column, read after the field columns.
    exam.patientData.id = domain::PatientId{key};
    return exam.patientData;
}

QDate dateOf(const QVariant& value)
{
    // A QDate is used as it is; text is read from its first ten characters in ISO form, so
    // "2001-03-04 00:00:00" gives 4 March 2001. Any other text gives an invalid date.
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    return QDate::fromString(value.toString().left(10), Qt::ISODate);
}

KeysetSource gridSource()
{
    KeysetSource s;
    s.table = table().name;
    s.key = table().key;
    s.sortColumn = nameColumn();
    // This order fixes the indices 0 to 3 that gridRow() reads.
    s.columns = {nameColumn(), ExamField::of(ExamFieldId::Sexo).columnName(),
                 ExamField::of(ExamFieldId::CPF).columnName(),
                 ExamField::of(ExamFieldId::Nascimento).columnName()};
    return s;
}

PatientRow gridRow(const PageRow& row)
{
    PatientRow p;
    p.id = domain::PatientId{row.key.id};
    p.key = row.key;
    p.name = row.values.value(0).toString();
    p.sex = row.values.value(1).toString();
    p.cpf = row.values.value(2).toString();
    p.birthDate = dateOf(row.values.value(3));
    return p;
}

// The patient's row, every field as the windows show it.
RowWrite patientRow(const domain::Patient& patient)
{
    RowWrite row(table());
    domain::Exam exam;
    exam.patientData = patient;
    for (const ExamField* f : ExamField::storedIn(ExamTable::Patients)) {
        const QString text = format::fieldText(exam, domainId(f->id));
        // A date still showing the empty mask is left as it was.
        if (!(f->kind == ColumnKind::Date && text == QLatin1String(format::kEmptyDateMask)))
            row.setText(f->columnName(), text);
    }
    return row;
}

} // namespace

ResultOf<Page<PatientRow>, StorageFailure> PatientRecords::findPatients(const QString& prefix,
                                                                        const PageRequest& request)
{
    // Any failure of the paged read is reported as PatientSearch, with the engine's reason.
    return readSearchPage<PatientRow>(m_db, gridSource(), prefix, request, StorageFailure::PatientSearch,
                                      gridRow);
}

ResultOf<std::optional<RowKey>, StorageFailure>
PatientRecords::firstPatientBeginningWith(const QString& prefix)
{
    auto found = firstMatch(m_db, gridSource(), prefix);
    if (!found)
        return {StorageFailure::PatientSearch, found.detail()};
    return found;
}

ResultOf<std::vector<domain::PatientId>, StorageFailure> PatientRecords::patientsNamed(const QString& name)
{
    std::vector<domain::PatientId> ids;
    // A name that cannot be stored gives an empty list without a query.
    const std::optional<QVariant> value = exactText(name, columnOf(nameColumn()).width);
    if (!value)
        return ids;
    const QString key = quotedName(table().key);
    // Ordered by the key, the table's order.
    const SqlResult r = m_db.exec(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY %1")
                                      .arg(key, quotedName(table().name), quotedName(nameColumn())),
                                  {*value});
    if (!r.ok)
        return {StorageFailure::PatientSearch, m_db.lastError()};
    for (const QVariantList& row : r.rows)
        ids.push_back(domain::PatientId{row.value(0).toLongLong()});
    return ids;
}

ResultOf<std::optional<domain::Patient>, StorageFailure>
PatientRecords::firstPatientNamed(const QString& name)
{
    const std::optional<QVariant> value = exactText(name, columnOf(nameColumn()).width);
    if (!value)
        return std::optional<domain::Patient>();
    return patientWhere(quotedName(nameColumn()) + QStringLiteral(" = ?"), {*value});
}

ResultOf<std::optional<domain::Patient>, StorageFailure> PatientRecords::loadPatient(domain::PatientId id)
{
    return patientWhere(quotedName(table().key) + QStringLiteral(" = ?"), {id.value});
}

ResultOf<std::optional<domain::Patient>, StorageFailure>
PatientRecords::patientWhere(const QString& condition, const QVariantList& values)
{
    const QString key = quotedName(table().key);
    // With several rows matching, the lowest key wins. The key follows the field columns, so it
    // sits at the index equal to their count.
    const SqlResult r = m_db.exec(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 ORDER BY %2 LIMIT 1")
                                      .arg(patientColumns(), key, quotedName(table().name), condition),
                                  values);
    if (!r.ok)
        return {StorageFailure::PatientSearch, m_db.lastError()};
    if (r.rows.isEmpty())
        return std::optional<domain::Patient>();
    const QVariantList& row = r.rows.first();
    const auto keyColumn = int(ExamField::storedIn(ExamTable::Patients).size());
    return std::optional<domain::Patient>(patientFrom(row, row.value(keyColumn).toLongLong()));
}

ResultOf<qint64, StorageFailure> PatientRecords::examCount(domain::PatientId id)
{
    const SqlResult r = m_db.exec(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ?")
                                      .arg(quotedName(TableDef::paciente().name), quotedName(table().key)),
                                  {id.value});
    // Counts the exam table's rows whose column named like the patients' key holds the id; an
    // empty result is reported as a failure too.
    if (!r.ok || r.rows.isEmpty())
        return {StorageFailure::ExamSearch, m_db.lastError()};
    return r.rows.first().value(0).toLongLong();
}

ResultOf<domain::PatientId, StorageFailure> PatientRecords::insertPatient(const domain::Patient& patient)
{
    QString why;
    // insert() gives the new row's key, or none with its reason in `why`.
    const std::optional<qint64> key = patientRow(patient).insert(m_db, &why);
    if (!key)
        return {StorageFailure::PatientWrite, why};
    return domain::PatientId{*key};
}

Result<StorageFailure> PatientRecords::updatePatient(const domain::Patient& patient)
{
    QString why;
    if (!patientRow(patient).update(m_db, patient.id.value, &why))
        return {StorageFailure::PatientRewrite, why};
    return {};
}

} // namespace quorvex
