/*
 * Converts dates and times to and from the fixed text forms; parsing trims surrounding blanks
 * first, and any other mismatch gives an invalid date.
 */
#include "storage/examdata.h"

namespace quorvex {

QString shortDateText(const QDate& date)
{
    return date.toString(QString::fromLatin1(kShortDateFormat));
}

QString longTimeText(const QTime& time)
{
    return time.toString(QString::fromLatin1(kLongTimeFormat));
}

QDate dateFromShortText(const QString& text)
{
    return QDate::fromString(text.trimmed(), QString::fromLatin1(kShortDateFormat));
}

} // namespace quorvex
