#pragma once

#include "domain/exam.h"
#include "domain/examfields.h"

#include <QString>

#include <array>

// An exam's fields as texts, for each edge that shows or writes them, by the field table.
namespace quorvex::format {

enum class Edge
{
    Window,   // the patient window's controls; also what the open exam has always held
    Report,   // the printed page
    ExamFile, // a header field or section text of the exam file, before its code page: the text
              // cut to the field's capacity, then made safe for its place (see fileField and
              // fileSection)
    Export,   // the standard formats: the text without the blanks around it
};

// The field's text at `edge`. A byte (gain, filter) is its number.
QString fieldText(const domain::Exam& exam, domain::ExamFieldId field, Edge edge = Edge::Window);
// A patient's field (name, address, CPF, date of birth, sex) at `edge`.
QString fieldText(const domain::Patient& patient, domain::ExamFieldId field, Edge edge = Edge::Window);
// Reads `text` into the field (typed values keep a text they would not write themselves, so
// fieldText gives `text` back). A byte takes a number from 0 to 255; any other text leaves it.
void setFieldText(domain::Exam& exam, domain::ExamFieldId field, const QString& text);

// The measured-values table: rows 1..4 the amplitudes of the P, R, S and T waves, row 5 the ST
// levels, row 6 the ten interval, rate and axis results and the SÂT text twice more (or the texts
// those two cells arrived with).
inline constexpr int kValueTableRows = 6;
inline constexpr int kValueTableColumns = 12;
using ValueTable = std::array<std::array<QString, kValueTableColumns>, kValueTableRows>;
ValueTable valueTable(const domain::Measurements& measurements);
// The measured values such a table holds (no marked points): each cell read back, a cell that is
// no value of its row kept as it came, so that valueTable gives the table again.
domain::Measurements measurementsFrom(const ValueTable& table);

} // namespace quorvex::format
