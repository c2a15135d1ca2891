#pragma once

#include "domain/recording.h"

#include <QByteArray>

#include <optional>

namespace quorvex {

// The recording as stored in the exam row: a one-bit 800 x 400 bitmap file whose 40000 pixel
// bytes are the raw device bytes of the history ring. The picture is only a carrier.
class CurveImage
{
public:
    static constexpr int kHeaderSize = 62;
    static constexpr int kPixelBytes = 40000;
    static constexpr int kFileSize = kHeaderSize + kPixelBytes;

    // Bytes of a stored picture a recording takes back: one less than the history holds.
    static constexpr int kRestoredBytes = domain::Recording::kMaxBytes - 1;

    // The 40062-byte picture of a recording, oldest byte first: the recording of a wrapped history
    // gives all its 40000 bytes; otherwise the bytes before the write position (the recording
    // without its last byte), then zeros.
    static QByteArray fromRecording(const domain::Recording& recording, bool wrapped);
    // A stored picture's pixel bytes as the recording (at most 39999 of them); none for a picture
    // without pixel data.
    static std::optional<domain::Recording> toRecording(const QByteArray& picture);
};

} // namespace quorvex
