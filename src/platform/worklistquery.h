#pragma once

#include <QDate>
#include <QString>

namespace quorvex {

// What a worklist query asks for, with the keys of the resting-ECG workflow: the modality, this
// station's AE title and a range of scheduled dates. Every other attribute of ScheduledProcedure
// is asked for as a return key.
struct WorklistQuery
{
    QString modality = QStringLiteral("ECG"); // empty: any modality
    QString stationAeTitle;                   // empty: any station
    QDate from;                               // invalid: no lower bound
    QDate to;                                 // invalid: no upper bound

    // Today's procedures for the station, as the worklist window asks by default.
    static WorklistQuery forDay(const QString& stationAeTitle, const QDate& day)
    {
        return {QStringLiteral("ECG"), stationAeTitle, day, day};
    }
};

} // namespace quorvex
