#include "storage/curveimage.h"

#include <algorithm>

namespace quorvex {

namespace {

void put16(char* p, quint16 v)
{
    p[0] = char(v & 0xff);
    p[1] = char(v >> 8);
}

void put32(char* p, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = char((v >> (8 * i)) & 0xff);
}

} // namespace

QByteArray CurveImage::fromRecording(const domain::Recording& recording, bool wrapped)
{
    QByteArray file(kFileSize, '\0');
    char* h = file.data();
    h[0] = 'B';
    h[1] = 'M';
    put32(h + 2, kFileSize);
    put32(h + 10, kHeaderSize);
    put32(h + 14, 40);
    put32(h + 18, 800);
    put32(h + 22, 400);
    put16(h + 26, 1);
    put16(h + 28, 1);
    put32(h + 34, kPixelBytes);
    put32(h + 38, 3780);
    put32(h + 42, 3780);
    put32(h + 58, 0x00ffffff);

    // The write position is where the next byte would go: what lies there is left over from an
    // earlier exam, not part of this recording. The rest of the pixel data stays zero.
    const qsizetype size = recording.bytes.size();
    const qsizetype n = std::clamp<qsizetype>(wrapped ? size : size - 1, 0, kPixelBytes);
    std::copy_n(recording.bytes.constData(), n, h + kHeaderSize);
    return file;
}

std::optional<domain::Recording> CurveImage::toRecording(const QByteArray& picture)
{
    if (picture.size() <= kHeaderSize)
        return std::nullopt;
    const qsizetype n = std::min<qsizetype>(picture.size() - kHeaderSize, kRestoredBytes);
    return domain::Recording{picture.mid(kHeaderSize, n)};
}

} // namespace quorvex
