#pragma once

#include "domain/clinicalvalues.h"
#include "domain/fieldvalue.h"

#include <QDate>

#include <optional>

namespace quorvex::domain {

// The body-mass index: weight (kg) × 10000 / height (cm) / height, each division an integer
// division (70 kg and 175 cm give 22). None unless both are given and above zero.
std::optional<int> bodyMassIndex(const FieldValue<int>& weightKg, const FieldValue<int>& heightCm);

// An age with its unit.
struct Age
{
    int value = 0;
    AgeUnit unit = AgeUnit::Years;

    bool operator==(const Age&) const = default;
};
// The age on `today` of a patient born on `birth`: whole years of 365 days; under a year, months
// of 30 days; under a month, days. A date of birth after today, or a date not given, gives 0 days.
Age ageFromBirthDate(const QDate& birth, const QDate& today);

// The date check of a save: a collection or report date after `today` is incorrect. A date not
// given (or whose text is no date) is not checked.
bool isDateAfter(const FieldValue<QDate>& date, const QDate& today);

} // namespace quorvex::domain
