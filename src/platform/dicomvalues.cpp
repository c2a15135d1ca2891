#include "platform/dicomvalues.h"

#include <QStringList>

namespace quorvex {

namespace {

bool isInvisible(char32_t c)
{
    if (c < 0x20 || (c >= 0x7f && c < 0xa0))
        return true;
    // Bidirectional marks and overrides, zero-width characters, the byte order mark and the
    // other formatting characters would hide or reorder what the user reads.
    return QChar::category(c) == QChar::Other_Format || c == 0x2028 || c == 0x2029;
}

bool setFlag(bool* flag)
{
    if (flag)
        *flag = true;
    return true;
}

} // namespace

QString cleanText(const QString& raw, int maxLength, bool* cut)
{
    QString out;
    out.reserve(std::min<qsizetype>(raw.size(), qsizetype(maxLength) + 1));
    bool blank = false;
    int length = 0;
    for (const char32_t c : raw.toUcs4()) {
        const bool space = isInvisible(c) || QChar::isSpace(c) || c == 0xfffe || c == 0xffff;
        if (space) {
            blank = length > 0;
            continue;
        }
        if (length + (blank ? 1 : 0) >= maxLength) {
            setFlag(cut);
            break;
        }
        if (blank) {
            out.append(QLatin1Char(' '));
            ++length;
            blank = false;
        }
        out.append(QString::fromUcs4(&c, 1));
        ++length;
    }
    return out;
}

bool isValidAeTitle(const QString& title)
{
    const QString trimmed = title.trimmed();
    if (trimmed.isEmpty() || title.size() > kAeTitleLength)
        return false;
    for (const QChar c : title)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e || c == QLatin1Char('\\'))
            return false;
    return true;
}

bool isValidUid(const QString& uid)
{
    if (uid.isEmpty() || uid.size() > kUidLength)
        return false;
    const QStringList parts = uid.split(QLatin1Char('.'));
    for (const QString& part : parts) {
        if (part.isEmpty() || (part.size() > 1 && part.front() == QLatin1Char('0')))
            return false;
        for (const QChar c : part)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
    }
    return true;
}

QString validIdentifier(const QString& raw, int maxLength, bool* dropped)
{
    const QString value = raw.trimmed();
    bool valid = value.size() <= maxLength && !value.contains(QLatin1Char('\\'));
    for (const QChar c : value)
        valid = valid && !isInvisible(c.unicode()) && !c.isSurrogate();
    if (valid)
        return value;
    setFlag(dropped);
    return {};
}

QDate dicomDate(const QString& text)
{
    const QString t = text.trimmed();
    if (t.size() != 8)
        return {};
    return QDate::fromString(t, QStringLiteral("yyyyMMdd"));
}

QTime dicomTime(const QString& text)
{
    const QString t = text.trimmed().section(QLatin1Char('.'), 0, 0);
    for (const QChar c : t)
        if (!c.isDigit() || c.unicode() > 0x7f)
            return {};
    switch (t.size()) {
    case 2:
        return QTime::fromString(t, QStringLiteral("HH"));
    case 4:
        return QTime::fromString(t, QStringLiteral("HHmm"));
    case 6:
        return QTime::fromString(t, QStringLiteral("HHmmss"));
    default:
        return {};
    }
}

QString dicomDateText(const QDate& date)
{
    return date.toString(QStringLiteral("yyyyMMdd"));
}

PersonName dicomPersonName(const QString& value, bool* extra, bool* cut)
{
    QString first = value.section(QLatin1Char('\\'), 0, 0);
    if (first.size() != value.size())
        setFlag(extra);
    QString group = first.section(QLatin1Char('='), 0, 0);
    QString otherGroups = first.mid(group.size());
    otherGroups.remove(QLatin1Char('=')).remove(QLatin1Char('^'));
    if (!cleanText(otherGroups, kNameGroupLength).isEmpty())
        setFlag(extra);
    if (group.size() > kNameGroupLength) {
        setFlag(cut);
        group.truncate(kNameGroupLength);
    }
    QStringList components = group.split(QLatin1Char('^'));
    if (components.size() > 5) {
        setFlag(extra);
        const QStringList rest = components.mid(4);
        components = components.mid(0, 4);
        components.append(rest.join(QLatin1Char(' ')));
    }
    while (components.size() < 5)
        components.append(QString());
    PersonName name;
    name.family = cleanText(components[0], kNameGroupLength);
    name.given = cleanText(components[1], kNameGroupLength);
    name.middle = cleanText(components[2], kNameGroupLength);
    name.prefix = cleanText(components[3], kNameGroupLength);
    name.suffix = cleanText(components[4], kNameGroupLength);
    return name;
}

QString dicomPersonNameValue(const QString& typedName)
{
    QString name = typedName;
    name.replace(QLatin1Char('\\'), QLatin1Char(' ')).replace(QLatin1Char('^'), QLatin1Char(' '));
    name.replace(QLatin1Char('='), QLatin1Char(' '));
    name = cleanText(name, kNameGroupLength - 1);
    return name.isEmpty() ? QString() : name + QLatin1Char('^');
}

} // namespace quorvex
