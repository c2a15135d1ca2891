#pragma once

#include "domain/fieldvalue.h"

#include <QDate>
#include <QString>
#include <QTime>

namespace quorvex::domain {

// The physician's report of an exam and who asked for it: what saving a report writes.
struct Report
{
    // Kept only from 11 characters on; a shorter text is no report.
    static constexpr int kShortestText = 11;

    QString text; // up to 500 characters, several lines
    QString requestingPhysician;
    QString requestingCrm;
    QString reportingPhysician;
    QString reportingCrm;
    FieldValue<QDate> date;
    FieldValue<QTime> time;

    bool operator==(const Report&) const = default;
};

} // namespace quorvex::domain
