#pragma once

#include "domain/clinicalvalues.h"
#include "domain/cpf.h"
#include "domain/fieldvalue.h"
#include "domain/measurements.h"
#include "domain/patient.h"
#include "domain/user.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <QVariant>

#include <optional>

// The texts of the clinic's values, each made in one place: dates, times, masks, numbers, the
// measured results, the exam file's cells. The parsers that read them back are in format/parsers.h.
namespace quorvex::format {

// Dates and times in the forms the clinic reads, whatever the machine's locale.
inline constexpr const char* kDateFormat = "dd/MM/yyyy";
inline constexpr const char* kTimeFormat = "HH:mm:ss";
// The masked fields' texts when nothing is typed in them.
inline constexpr const char* kEmptyDateMask = "  /  /    ";
inline constexpr const char* kEmptyCpfMask = "   .   .   -  ";
// An empty field or cell in the exam file.
inline constexpr const char* kNullText = "(null)";
// Characters of a measured-value cell.
inline constexpr int kCellWidth = 12;
// A number field holds three characters.
inline constexpr int kNumberFieldWidth = 3;

QString shortDate(const QDate& date);  // "10/03/2025"
QString longTime(const QTime& time);   // "09:05:07"
QString columnTime(const QTime& time); // "09:05", a time column as the grids show it

// A date or time column's value as it reads back: a date as a short date (an ISO text's first ten
// characters too), a time as "HH:mm" or with its seconds; another text as it stands, null as empty.
QString columnDateText(const QVariant& value);
QString columnTimeText(const QVariant& value, bool withSeconds);

// The masked fields: the value's mask text, the blank mask when absent, the text as it came when
// it came otherwise.
QString cpfMask(const domain::Cpf& cpf); // "529.982.247-25"
QString maskedDate(const domain::FieldValue<QDate>& date);
QString maskedCpf(const domain::FieldValue<domain::Cpf>& cpf);

// A number right-aligned in three places: "  7", " 42", "120" (wider numbers as they are).
QString alignedNumber(int value);
// What a number field shows once it is left: its number right-aligned; an empty field stays
// empty; a text that is no number is left as it is (none).
std::optional<QString> alignedField(const QString& typed);
// A measure as it is read: "0" is a measure not given (earlier versions wrote it), so it reads as
// empty; any other text as it is.
QString measureText(const QString& text);

QString seconds(float value);     // "%4.3fs": "0.417s"
QString millimetres(float value); // "+12.30", "+ 1.20", "- 0.50", "-10.00"; 0 is "+ 0.00"
// "0 °" inside (-1, 1), else "+ 60°" / "- 30°"; a negative QRS axis shows 20 degrees further out.
QString axis(float degrees, domain::AxisWave wave);
QString rate(int beatsPerMinute); // "72 bpm"

// A measured-value cell: the first 12 characters.
QString cell(const QString& text);
// The exam file's empty field, both ways.
QString orNull(const QString& text);
QString fromNull(const QString& text);
// A section text of the exam file as read up to the next marker: "(null)", also with the line
// feed that stands before the marker, is empty; any other text as it stands.
QString fromNullSection(const QString& text);
// Without the leading and trailing characters up to the blank (controls and spaces).
QString trimmed(const QString& text);
// Without the blanks (QChar::isSpace) at its end: a name or login as the windows show it.
QString withoutTrailingBlanks(QString text);
// A header field or value cell of the exam file: ";" would split it, so it becomes ",".
QString fileField(const QString& text, bool trim);
// A section text of the exam file: "[" and "]" would be taken for markers; they become "(" ")".
QString fileSection(const QString& text);

QString sexText(domain::Sex sex);                                   // "Masc.", "Fem."
QString ageUnitText(domain::AgeUnit unit);                          // "Ano(s)", "Mês(es)", "Dia(s)"
QString profileText(domain::Profile profile, const QString& other); // other's text for Other

} // namespace quorvex::format
