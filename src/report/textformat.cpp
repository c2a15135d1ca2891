#include "report/textformat.h"

#include <QFontMetricsF>

#include <algorithm>

namespace quorvex {

QString maskedTimeText(const QString& text)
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
    // Digits typed without separators fill the mask two at a time.
    if (groups.size() == 1 && groups.front().size() > 2) {
        const QString all = groups.takeFirst();
        for (qsizetype i = 0; i < all.size(); i += 2)
            groups << all.mid(i, 2);
    }
    QStringList parts;
    for (int i = 0; i < 3; ++i)
        parts << (i < groups.size() ? groups[i].left(2).rightJustified(2, QLatin1Char('0'))
                                    : QStringLiteral("  "));
    return parts.join(QLatin1Char(':'));
}

namespace {

// One line of the text wrapped to the width: whole words while they fit, a word wider than the
// width cut where it stops fitting.
void wrapInto(QStringList& out, const QString& line, const CanvasFont& font, qreal width, int maxLines)
{
    const QFontMetricsF metrics(font.referenceFont());
    const qreal limit = width / font.scale();
    QString rest = line;
    do {
        if (metrics.horizontalAdvance(rest) <= limit) {
            out << rest;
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
    } while (!rest.isEmpty() && out.size() < maxLines);
}

} // namespace

QStringList wrappedLines(const QString& text, const CanvasFont& font, qreal width, int maxLines)
{
    QStringList out;
    QString normalised = text;
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QString& line : normalised.split(QLatin1Char('\n'))) {
        if (out.size() >= maxLines)
            break;
        wrapInto(out, line, font, width, maxLines);
    }
    while (out.size() > maxLines)
        out.removeLast();
    while (out.size() < maxLines)
        out << QString();
    return out;
}

} // namespace quorvex
