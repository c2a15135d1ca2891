#include "domain/clinicalrules.h"

#include <algorithm>
#include <limits>

namespace quorvex::domain {

namespace {

constexpr int kDaysPerYear = 365;
constexpr int kDaysPerMonth = 30;

} // namespace

std::optional<int> bodyMassIndex(const FieldValue<int>& weightKg, const FieldValue<int>& heightCm)
{
    const std::optional<int>& kg = weightKg.value();
    const std::optional<int>& cm = heightCm.value();
    if (!kg || !cm || *kg <= 0 || *cm <= 0)
        return std::nullopt;
    // Wide enough for any typed weight; an index beyond an int is no index.
    const qint64 index = qint64(*kg) * 10000 / *cm / *cm;
    if (index > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(index);
}

Age ageFromBirthDate(const QDate& birth, const QDate& today)
{
    const int days = int(std::clamp<qint64>(birth.daysTo(today), 0, std::numeric_limits<int>::max()));
    const int years = days / kDaysPerYear;
    const int rest = days % kDaysPerYear;
    const int months = rest / kDaysPerMonth;
    if (years >= 1)
        return {years, AgeUnit::Years};
    if (months < 1)
        return {rest % kDaysPerMonth, AgeUnit::Days};
    return {months, AgeUnit::Months};
}

bool isDateAfter(const FieldValue<QDate>& date, const QDate& today)
{
    return date.value() && date.value()->isValid() && *date.value() > today;
}

} // namespace quorvex::domain
