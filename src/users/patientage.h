#pragma once

#include <QDate>
#include <QString>

namespace quorvex {

// The age shown in the patient window, with its unit.
struct PatientAge
{
    int value = 0;
    QString unit; // "Ano(s)", "Mês(es)" or "Dia(s)"
};

// From the date of birth to today in whole days: years of 365 days, else months of 30 days,
// else days ("computeAgeFromBirthDate").
PatientAge computeAgeFromBirthDate(const QDate& birth, const QDate& today);

} // namespace quorvex
