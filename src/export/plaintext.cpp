#include "export/plaintext.h"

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

} // namespace quorvex
