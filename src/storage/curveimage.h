#pragma once

#include <QByteArray>

namespace quorvex {

class LeadSamples;

// The recording as stored in the exam row: a one-bit 800 x 400 bitmap file whose 40000 pixel
// bytes are the raw device bytes of the history ring. The picture is only a carrier.
class CurveImage
{
public:
    static constexpr int kHeaderSize = 62;
    static constexpr int kPixelBytes = 40000;
    static constexpr int kFileSize = kHeaderSize + kPixelBytes;

    // The 40062-byte picture of the history ring, oldest byte first: a wrapped ring gives all
    // 40000 bytes; otherwise the bytes before the write position, then zeros.
    static QByteArray fromHistory(const LeadSamples& samples);
    // Puts a stored picture's pixel bytes back into the history ring (at most 39999 of them, from
    // index 0) and returns how many; -1, touching nothing, for a picture without pixel data.
    static int toHistory(const QByteArray& picture, LeadSamples& samples);
};

} // namespace quorvex
