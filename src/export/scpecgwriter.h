#pragma once

#include "export/exportexam.h"
#include "export/exportfailure.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace quorvex {

// SCP-ECG (EN 1064, protocol version 2.0): the pointer section 0, the header section 1 (patient,
// recording date and time, device, physicians, report text), the lead definitions of section 3
// and the rhythm data of section 6, uncompressed, one amplitude step being one count of the
// converter in nanovolts and the sample interval 4166 microseconds (the whole microseconds of
// 1/240 s). Every section and the whole record carry their CRC.
QByteArray scpEcgBytes(const ExportExam& exam);
Result<ExportFailure> writeScpEcg(const ExportExam& exam, const QString& path);

// CRC-CCITT as SCP-ECG computes it: polynomial 0x1021, initial value 0xFFFF, no reflection.
std::uint16_t scpCrc(const char* data, qsizetype size);

inline constexpr int kScpSampleIntervalMicroseconds = 4166;

} // namespace quorvex
