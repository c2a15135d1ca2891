#include "export/plaintext.h"

#include <algorithm>
#include <cstdint>

namespace quorvex {

QByteArray asciiText(const QString& text, char spaces)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QByteArray out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        const char16_t u = c.unicode();
        if (u == u' ')
            out += spaces;
        else if (u > 32 && u < 127)
            out += char(u);
        else
            out += '_';
    }
    return out;
}

QString printableText(const QString& text, LineBreaks lineBreaks)
{
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out[i];
        if (c.isHighSurrogate() && i + 1 < out.size() && out[i + 1].isLowSurrogate()) {
            ++i; // a character beyond the basic plane, whole
            continue;
        }
        const char16_t u = c.unicode();
        const bool lineBreak = u == u'\n' || u == u'\r' || u == u'\t';
        if ((c.category() == QChar::Other_Control && !(lineBreak && lineBreaks == LineBreaks::Kept)) ||
            c.isSurrogate() || u == 0xFFFE || u == 0xFFFF)
            out[i] = QLatin1Char(' ');
    }
    return lineBreaks == LineBreaks::None ? out.simplified() : out;
}

QString textPrefix(const QString& text, qsizetype length)
{
    if (text.size() <= length)
        return text;
    QString prefix = text.left(std::max<qsizetype>(length, 0));
    if (!prefix.isEmpty() && prefix.back().isHighSurrogate())
        prefix.chop(1);
    return prefix;
}

QByteArray utf8Prefix(const QByteArray& utf8, qsizetype maxBytes)
{
    if (utf8.size() <= maxBytes)
        return utf8;
    qsizetype end = std::max<qsizetype>(maxBytes, 0);
    // Back to the first byte of the character the cut falls in (continuation bytes are 10xxxxxx).
    while (end > 0 && (std::uint8_t(utf8[end]) & 0xC0) == 0x80)
        --end;
    return utf8.left(end);
}

} // namespace quorvex
