#pragma once

#include <QDateTime>
#include <QString>

namespace quorvex {

// What a recording is stamped with when acquisition stops; whoever keeps the open exam writes it
// into the exam, in the exam's own date and time texts.
struct CollectionStamp
{
    QDateTime at;      // when acquisition stopped
    QString collector; // the name of the user who recorded
    int gain = 1;      // the operator's gain selection, 0..2
    int filter = 1;    // the filter button's counter, 0..3
};

} // namespace quorvex
