#include "report/textformat.h"

#include <QFontMetricsF>

#include <algorithm>

namespace quorvex {

QString printedTimeText(const QString& text)
{
    QStringList groups;
    QString digits;
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            digits += c;
        } else if (!digits.isEmpty()) {
            groups << digits;
            digits.clear();
        }
    }
    if (!digits.isEmpty())
        groups << digits;
    // Digits typed without separators come two at a time.
    if (groups.size() == 1 && groups.front().size() > 2) {
        const QString all = groups.takeFirst();
        for (qsizetype i = 0; i < all.size(); i += 2)
            groups << all.mid(i, 2);
    }
    // Hours, minutes and the seconds when the time has them; nothing more.
    QStringList parts;
    for (qsizetype i = 0; i < std::min<qsizetype>(groups.size(), 3); ++i)
        parts << groups[i].left(2).rightJustified(2, QLatin1Char('0'));
    return parts.join(QLatin1Char(':'));
}

namespace {

const QChar kEllipsis(0x2026);

// One line of the text wrapped to the width: whole words while they fit, a word wider than the
// width cut where it stops fitting. What did not fit in `maxLines` is left in `rest`.
void wrapInto(QStringList& out, QString& rest, const QFontMetricsF& metrics, qreal limit, int maxLines)
{
    while (!rest.isEmpty() && out.size() < maxLines) {
        if (metrics.horizontalAdvance(rest) <= limit) {
            out << rest;
            rest.clear();
            return;
        }
        // The longest start of the rest that fits (at least one character).
        qsizetype fits = 1;
        for (qsizetype tooLong = rest.size(); tooLong - fits > 1;) {
            const qsizetype middle = (fits + tooLong) / 2;
            if (metrics.horizontalAdvance(rest.left(middle)) <= limit)
                fits = middle;
            else
                tooLong = middle;
        }
        qsizetype cut = rest.lastIndexOf(QLatin1Char(' '), fits);
        if (cut <= 0)
            cut = fits;
        out << rest.left(cut).trimmed();
        rest = rest.mid(cut).trimmed();
    }
}

// The line with an ellipsis at its end, shortened until both fit.
QString withEllipsis(QString line, const QFontMetricsF& metrics, qreal limit)
{
    while (!line.isEmpty() && metrics.horizontalAdvance(line + kEllipsis) > limit)
        line.chop(1);
    return line.trimmed() + kEllipsis;
}

} // namespace

qreal textWidth(const QString& text, const CanvasFont& font)
{
    return QFontMetricsF(font.referenceFont()).horizontalAdvance(text) * font.scale();
}

QString elidedLine(const QString& text, const CanvasFont& font, qreal width)
{
    const QFontMetricsF metrics(font.referenceFont());
    const qreal limit = width / font.scale();
    return metrics.horizontalAdvance(text) <= limit ? text : withEllipsis(text, metrics, limit);
}

QStringList textLines(const QString& text, const CanvasFont& font, qreal width, int maxLines)
{
    const QFontMetricsF metrics(font.referenceFont());
    const qreal limit = width / font.scale();
    QString normalised = text;
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = normalised.split(QLatin1Char('\n'));
    // The line ends after the last line of text (a report ends in one) are no lines of their own.
    while (!lines.isEmpty() && lines.back().trimmed().isEmpty())
        lines.removeLast();
    QStringList out;
    bool cut = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (out.size() >= maxLines) {
            cut = true;
            break;
        }
        QString rest = lines[i];
        if (rest.isEmpty())
            out << QString();
        wrapInto(out, rest, metrics, limit, maxLines);
        cut = cut || !rest.isEmpty();
    }
    if (cut && !out.isEmpty())
        out.back() = withEllipsis(out.back(), metrics, limit);
    return out;
}

QStringList wrappedLines(const QString& text, const CanvasFont& font, qreal width, int maxLines)
{
    QStringList out = textLines(text, font, width, maxLines);
    while (out.size() < maxLines)
        out << QString();
    return out;
}

} // namespace quorvex
