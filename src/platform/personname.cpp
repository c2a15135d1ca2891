#include "platform/personname.h"

#include <QStringList>

namespace quorvex {

bool PersonName::isEmpty() const
{
    return family.isEmpty() && given.isEmpty() && middle.isEmpty() && prefix.isEmpty() && suffix.isEmpty();
}

QString PersonName::displayName() const
{
    QStringList parts;
    for (const QString* part : {&prefix, &given, &middle, &family, &suffix})
        if (!part->isEmpty())
            parts.append(*part);
    return parts.join(QLatin1Char(' '));
}

} // namespace quorvex
