#include "export/dicomvalue.h"

#include "export/plaintext.h"

#include <cmath>

namespace quorvex {

namespace {

QString withoutDelimiters(QString text, const DicomValueRule& rule)
{
    for (const char16_t* d = rule.delimiters; *d != 0; ++d)
        text.replace(QChar(*d), QLatin1Char(' '));
    return text;
}

QString cleaned(const QString& text, const DicomValueRule& rule)
{
    // Delimiters first, so that the blanks they leave are trimmed and joined with the others.
    return printableText(withoutDelimiters(text, rule),
                         rule.lineBreaks ? LineBreaks::Kept : LineBreaks::None);
}

} // namespace

const DicomValueRule& dicomValueRule(DicomVr vr)
{
    for (const DicomValueRule& rule : kDicomValueRules)
        if (rule.vr == vr)
            return rule;
    return kDicomValueRules[0];
}

QByteArray dicomText(const QString& text, DicomVr vr)
{
    const DicomValueRule& rule = dicomValueRule(vr);
    const QByteArray value = cleaned(text, rule).toUtf8();
    if (vr != DicomVr::PN) {
        // A one-line value cut short loses the blank it may end with.
        const QByteArray cut = utf8Prefix(value, rule.maxBytes);
        return rule.lineBreaks ? cut : cut.trimmed();
    }
    if (value.isEmpty())
        return {};
    // The closing "^" counts within the component group; a cut may leave a blank before it.
    return utf8Prefix(value, rule.maxBytes - 1).trimmed() + '^';
}

std::vector<QByteArray> dicomTextPieces(const QString& text, DicomVr vr)
{
    const DicomValueRule& rule = dicomValueRule(vr);
    QByteArray rest = cleaned(text, rule).toUtf8();
    std::vector<QByteArray> pieces;
    while (!rest.isEmpty()) {
        QByteArray piece = utf8Prefix(rest, rule.maxBytes);
        if (piece.isEmpty())
            break;
        qsizetype taken = piece.size();
        if (piece.size() < rest.size()) {
            // The blank or line break where the text is cut is where one piece ends and the next
            // begins; it goes into neither.
            for (const char breakAt : {'\n', ' '}) {
                const qsizetype at = piece.lastIndexOf(breakAt);
                if (at >= piece.size() / 2) {
                    piece.truncate(at);
                    taken = at + 1;
                    break;
                }
            }
        }
        rest.remove(0, taken);
        pieces.push_back(piece);
    }
    return pieces;
}

std::optional<QByteArray> dicomDecimal(double value, char format, int precision)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const int maxBytes = dicomValueRule(DicomVr::DS).maxBytes;
    QByteArray text = QByteArray::number(value, format, precision);
    for (int digits = 15; text.size() > maxBytes && digits > 0; --digits)
        text = QByteArray::number(value, 'g', digits);
    return text;
}

} // namespace quorvex
