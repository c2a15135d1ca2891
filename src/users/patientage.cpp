/*
 * Turns two dates into an age and its unit by counting whole days, with 365-day years and 30-day
 * months; an invalid date gives 0 Dia(s).
 */
#include "users/patientage.h"

namespace quorvex {

PatientAge computeAgeFromBirthDate(const QDate& birth, const QDate& today)
{
    const qint64 days = birth.isValid() && today.isValid() ? birth.daysTo(today) : 0;
    const qint64 years = days / 365;
    const qint64 rest = days % 365;
    const qint64 months = rest / 30;
    // Example: 400 days gives 1 Ano(s), 364 days gives 12 Mês(es), 25 days gives 25 Dia(s).
    if (years >= 1)
        return {int(years), QStringLiteral("Ano(s)")};
    if (months < 1)
        return {int(rest % 30), QStringLiteral("Dia(s)")};
    return {int(months), QStringLiteral("Mês(es)")};
}

} // namespace quorvex
