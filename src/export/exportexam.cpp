#include "export/exportexam.h"

namespace quorvex {

int ExportExam::countsPerMillivolt() const
{
    switch (gainIndex) {
    case 0:
        return 50;
    case 1:
        return 100;
    case 2:
        return 200;
    default:
        return 0;
    }
}

int ExportExam::microvoltsPerCount() const
{
    const int counts = countsPerMillivolt();
    return counts == 0 ? 0 : 1000 / counts;
}

QDateTime ExportExam::startTime() const
{
    return recordedAt.isValid() ? recordedAt : QDateTime(QDate(1985, 1, 1), QTime(0, 0));
}

} // namespace quorvex
