#pragma once

#include <QString>

namespace quorvex {

// A person's name as DICOM carries it: the components of its alphabetic group, each decoded and
// made safe (see ScheduledProcedure).
struct PersonName
{
    QString family;
    QString given;
    QString middle;
    QString prefix;
    QString suffix;

    bool isEmpty() const;
    // The name as the clinic writes it: prefix, given, middle and family names, suffix, separated
    // by single blanks ("JOAO CARLOS SILVA" from "SILVA^JOAO^CARLOS").
    QString displayName() const;

    friend bool operator==(const PersonName&, const PersonName&) = default;
};

} // namespace quorvex
