#pragma once

#include "domain/cpf.h"
#include "domain/fieldvalue.h"
#include "domain/id.h"

#include <QDate>
#include <QString>

namespace quorvex::domain {

enum class Sex
{
    Male,   // "Masc."
    Female, // "Fem."
};

// A registered patient: one row of the patients' table, and who an exam is of.
struct Patient
{
    PatientId id;
    QString name;    // up to 50 characters
    QString address; // up to 50 characters
    FieldValue<Cpf> cpf;
    FieldValue<QDate> birthDate;
    FieldValue<Sex> sex;

    bool operator==(const Patient&) const = default;
};

} // namespace quorvex::domain
