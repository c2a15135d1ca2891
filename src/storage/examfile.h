#pragma once

#include "measurement/pointtable.h"
#include "storage/examdata.h"

#include <QByteArray>
#include <QString>

namespace quorvex {

class LeadSamples;

// The exam file (".crv"): two checksum lines, a text header with the exam's fields, value cells,
// section texts and the point block, then the raw device bytes of the recording.

struct ExamFileReadResult
{
    bool ok = false;
    // The message shown to the user when the file is refused; empty on success.
    QString message;
};

// Builds the whole file in memory from the open exam, its point table and the history ring.
QByteArray buildExamFile(const ExamData& exam, const PointTable& points, const LeadSamples& samples);

// Reads a whole file's bytes. Only when both checksums match and the layout is sound are the
// exam record, the point table and the history ring of `samples` taken over (the lead arrays are
// then cleared); otherwise nothing is touched and the result carries the message.
ExamFileReadResult readExamFile(const QByteArray& bytes, ExamData& exam, PointTable& points,
                                LeadSamples& samples);

} // namespace quorvex
