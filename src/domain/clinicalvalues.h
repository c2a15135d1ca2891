#pragma once

#include "domain/fieldvalue.h"

#include <QString>

namespace quorvex::domain {

enum class AgeUnit
{
    Years,  // "Ano(s)"
    Months, // "Mês(es)"
    Days,   // "Dia(s)"
};

// The clinical values typed for one exam. A measure not given is absent; earlier versions wrote
// "0" for it, which the texts read as not given.
struct ClinicalValues
{
    FieldValue<int> age;
    FieldValue<AgeUnit> ageUnit;
    FieldValue<int> weightKg;
    FieldValue<int> heightCm;
    FieldValue<int> bodyMassIndex;
    FieldValue<int> systolic;         // mmHg
    FieldValue<int> diastolic;        // mmHg
    FieldValue<int> totalCholesterol; // mg/dL, as the laboratory values below
    FieldValue<int> hdl;
    FieldValue<int> ldl;
    FieldValue<int> triglycerides;
    FieldValue<int> glycaemia;
    QString medication;   // up to 250 characters
    QString clinicalData; // up to 1000 characters, several lines

    bool operator==(const ClinicalValues&) const = default;
};

} // namespace quorvex::domain
