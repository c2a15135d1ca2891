#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace quorvex {

// Texts of the exam file are single-byte Windows-1252. Bytes 0x80..0x9F carry that code page's
// punctuation and letters; its five undefined bytes (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the
// code points of the same value. A character the code page cannot hold is written as '?'.
QByteArray toCp1252(QStringView text);
QString fromCp1252(QByteArrayView bytes);

} // namespace quorvex
