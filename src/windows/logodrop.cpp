#include "windows/logodrop.h"

namespace quorvex {

QString secondNamePart(const QString& name)
{
    const QStringList parts = name.split(QLatin1Char('.'));
    return parts.size() > 1 ? parts.at(1) : QString();
}

LogoDropDecision decideLogoDrop(const QStringList& droppedNames)
{
    static const QStringList kAccepted{QStringLiteral("JPG"), QStringLiteral("jpg"), QStringLiteral("jpe"),
                                       QStringLiteral("jpeg")};
    LogoDropDecision d;
    for (const QString& name : droppedNames) {
        d.lastSecondPart = secondNamePart(name);
        if (!kAccepted.contains(d.lastSecondPart)) {
            d.refused = true;
            return d;
        }
    }
    if (droppedNames.size() == 1)
        d.fileToLoad = droppedNames.first();
    return d;
}

} // namespace quorvex
