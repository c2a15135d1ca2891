/*
 * Converts between the stored exam record (ExamData), the domain Exam and the measurement window's
 * texts. takeFields and giveFields move each field through its text form, except byte fields,
 * which are copied as numbers; the patient key is copied apart. Each direction comes in two forms:
 * one through the record's flat value table, the other through a MeasurementSet and optional
 * window texts. When the window texts are given, they replace the record's texts. The
 * static_asserts keep both sides' sizes equal, so the loops index them with the same bounds.
 */
#include "storage/recordadapter.h"

#include "format/examtexts.h"
#include "format/parsers.h"
#include "measurement/measurementset.h"
#include "storage/examdata.h"
#include "storage/examfield.h"
#include "storage/examwindowtexts.h"

namespace quorvex {

namespace {

static_assert(kExamFieldCount == domain::kExamFieldCount, "the record and the exam have the same fields");
static_assert(kIntervalCount == domain::kIntervalCount && kAmplitudeRows == domain::kAmplitudeRows);

static_assert(ExamData::kTableRows == format::kValueTableRows &&
              ExamData::kTableColumns == format::kValueTableColumns);

void takeFields(domain::Exam& exam, const ExamData& record)
{
    for (const ExamField& f : ExamField::all()) {
        // A byte field is copied through its member pointer: Ganho to the gain, any other byte
        // field to the filter.
        if (f.byte)
            (f.id == ExamFieldId::Ganho ? exam.gain : exam.filter) = record.*f.byte;
        else
            format::setFieldText(exam, domainId(f.id), f.text(record));
    }
    exam.patient = domain::PatientId{record.idPaciente};
}

void giveFields(const domain::Exam& exam, ExamData& record)
{
    for (const ExamField& f : ExamField::all()) {
        if (f.byte)
            record.*f.byte = f.id == ExamFieldId::Ganho ? exam.gain : exam.filter;
        else
            f.setText(record, format::fieldText(exam, domainId(f.id)));
    }
    // The patient key is narrowed to the record's 32-bit field.
    record.idPaciente = std::int32_t(exam.patient.value);
}

// The results as the measurement holds them: rows of texts by wave and lead, and the results row.
template <typename Rows, typename Row, typename Results>
void takeResults(domain::Measurements& m, const Rows& amplitudes, const Row& st, const Results& results)
{
    // Each amplitude and ST text is read as a level by format::level.
    for (int row = 0; row < domain::kAmplitudeRows; ++row) {
        for (int k = 0; k < kLeadCount; ++k)
            m.amplitudes[std::size_t(row)][k] = format::level(amplitudes[std::size_t(row)][std::size_t(k)]);
    }
    for (int k = 0; k < kLeadCount; ++k)
        m.st[k] = format::level(st[std::size_t(k)]);
    for (int i = 0; i < domain::kIntervalCount; ++i)
        m.intervals[i] = format::result(domain::Interval(i), results[std::size_t(i)]);
}

} // namespace

domain::Exam examFrom(const ExamData& record)
{
    domain::Exam exam;
    takeFields(exam, record);
    format::ValueTable table;
    for (std::size_t row = 0; row < table.size(); ++row) {
        for (std::size_t column = 0; column < table[row].size(); ++column)
            table[row][column] = record.TabelaValores[row][column];
    }
    exam.measurements = format::measurementsFrom(table);
    return exam;
}

domain::Exam examFrom(const ExamData& record, const MeasurementSet& measurement,
                      const ExamWindowTexts* window)
{
    domain::Exam exam;
    takeFields(exam, record);
    if (window) {
        for (const ExamField& f : ExamField::all()) {
            // Fields with a window control take the window's text, read after takeFields so that
            // it replaces the record's.
            if (f.controlText)
                format::setFieldText(exam, domainId(f.id), window->*f.controlText);
        }
    }
    // Measurements come from the set, not from the record's value table.
    takeResults(exam.measurements, measurement.amplitudes, measurement.st, measurement.intervals);
    exam.measurements.points.v = measurement.points.v;
    return exam;
}

void recordFrom(const domain::Exam& exam, ExamData& record)
{
    giveFields(exam, record);
    const format::ValueTable table = format::valueTable(exam.measurements);
    for (std::size_t row = 0; row < table.size(); ++row) {
        for (std::size_t column = 0; column < table[row].size(); ++column)
            record.TabelaValores[row][column] = table[row][column];
    }
}

void recordFrom(const domain::Exam& exam, ExamData& record, MeasurementSet& measurement,
                ExamWindowTexts* window)
{
    giveFields(exam, record);
    if (window) {
        for (const ExamField& f : ExamField::all()) {
            if (f.controlText)
                window->*f.controlText = format::fieldText(exam, domainId(f.id));
        }
    }
    const domain::Measurements& m = exam.measurements;
    // Levels and interval results are turned back into the set's texts by the same format helpers.
    for (int row = 0; row < kAmplitudeRows; ++row) {
        for (int k = 0; k < kLeadCount; ++k)
            measurement.amplitudes[std::size_t(row)][std::size_t(k)] =
                format::levelText(m.amplitudes[std::size_t(row)][k]);
    }
    for (int k = 0; k < kLeadCount; ++k)
        measurement.st[std::size_t(k)] = format::levelText(m.st[k]);
    for (int i = 0; i < kIntervalCount; ++i)
        measurement.intervals[std::size_t(i)] = format::resultText(domain::Interval(i), m.intervals[i]);
    measurement.points.v = m.points.v;
}

} // namespace quorvex
