#include "storage/safefilename.h"

#include <QStringList>

namespace quorvex {

namespace {

// Room for an extension and a suffix within the 255 bytes most file systems allow.
constexpr int kMaxNameBytes = 200;

bool forbidden(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7F || QStringView(u"/\\<>:\"|?*").contains(c);
}

bool isReservedDeviceName(const QString& name)
{
    // Windows refuses these as file names, with or without an extension.
    const QString stem = name.section(QLatin1Char('.'), 0, 0).trimmed().toUpper();
    static const QStringList reserved = {QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"),
                                         QStringLiteral("NUL")};
    if (reserved.contains(stem))
        return true;
    return stem.size() == 4 &&
           (stem.startsWith(QLatin1String("COM")) || stem.startsWith(QLatin1String("LPT"))) &&
           stem[3] >= QLatin1Char('1') && stem[3] <= QLatin1Char('9');
}

} // namespace

QString safeFileName(const QString& text)
{
    QString name;
    name.reserve(text.size());
    for (const QChar c : text)
        name += forbidden(c) ? QLatin1Char('_') : c;
    // Two dots in a row could still read as the parent folder once the name is used elsewhere.
    while (name.contains(QLatin1String("..")))
        name.replace(QLatin1String(".."), QLatin1String("_"));
    while (!name.isEmpty() && name.front().isSpace())
        name.remove(0, 1);
    if (name.startsWith(QLatin1Char('.')))
        name[0] = QLatin1Char('_');
    while (name.toUtf8().size() > kMaxNameBytes) {
        name.chop(1);
        if (!name.isEmpty() && name.back().isHighSurrogate())
            name.chop(1);
    }
    // Windows drops trailing dots and blanks, so that "a." and "a" would be one file.
    while (!name.isEmpty() && (name.back() == QLatin1Char('.') || name.back().isSpace()))
        name.chop(1);
    if (name.isEmpty())
        return QStringLiteral("sem nome");
    if (isReservedDeviceName(name))
        name.prepend(QLatin1Char('_'));
    return name;
}

} // namespace quorvex
