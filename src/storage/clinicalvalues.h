#pragma once

#include <QDate>
#include <QString>

#include <array>
#include <optional>

namespace quorvex {

// The rules of the clinical values typed in the patient window: the number fields (age, weight,
// height, pressures, laboratory values), the body-mass index, the age from the date of birth and
// the check of the exam's dates before a save.

// A number field holds at most three characters.
inline constexpr int kNumberFieldLength = 3;
// The units of the age, in the order the unit list offers them.
inline constexpr std::array<const char*, 3> kAgeUnits = {"Ano(s)", "Mês(es)", "Dia(s)"};

// A typed character is kept when it is a digit or an editing key: a control character of code 14
// or less (backspace, tab, return).
bool numberFieldAccepts(QChar c);

// A number right-aligned in three places: "  7", " 42", "120" (wider numbers as they are).
QString alignedNumber(int value);
// What a number field shows once it is left: its number, trimmed, right-aligned. An empty field
// stays empty; a text that is no number (only a paste can bring one) is left as it is (none).
std::optional<QString> alignedNumberText(const QString& text);

// A measure (weight, height, body-mass index, pressure, laboratory value) as it is kept: a zero is
// no measure, and stands for one not given (earlier versions wrote "0" for every measure not
// taken), so it is kept empty; any other text as it is.
QString measureText(const QString& text);

// The body-mass index: weight (kg) × 10000 / height (cm) / height, each division an integer
// division (70 kg and 175 cm give 22). None unless both are numbers above zero.
std::optional<int> bodyMassIndex(const QString& weight, const QString& height);
// The index as the patient window shows it (right-aligned in three places), empty unless both the
// weight and the height are given.
QString bodyMassIndexText(const QString& weight, const QString& height);

// An age with its unit ("Ano(s)", "Mês(es)" or "Dia(s)").
struct PatientAge
{
    int value = 0;
    QString unit;

    bool operator==(const PatientAge&) const = default;
};
// The age on `today` of a patient born on `birth`: whole years of 365 days; under a year, months
// of 30 days; under a month, days. A date of birth after today gives 0 days.
PatientAge ageFromBirthDate(const QDate& birth, const QDate& today);

// The date check of a save: a collection or report date text of 8 characters or more that names a
// day after `today` is incorrect. A shorter text, or one that is no date, is not checked.
bool isDateAfter(const QString& dateText, const QDate& today);

} // namespace quorvex
