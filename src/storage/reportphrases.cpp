#include "storage/reportphrases.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace quorvex {

namespace {

QStringList loadPhrases()
{
    QFile file(QStringLiteral(":/quorvex/reportphrases.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList phrases;
    for (const QJsonValue& v : QJsonDocument::fromJson(file.readAll()).array())
        phrases.append(v.toString());
    return phrases;
}

} // namespace

const QStringList& ReportPhrases::all()
{
    static const QStringList phrases = loadPhrases();
    return phrases;
}

QString ReportPhrases::afterTicking(const QString& report, const QString& phrase)
{
    return report + phrase + QLatin1String(kLineEnd);
}

QString ReportPhrases::rebuilt(std::span<const bool> ticked)
{
    const QStringList& phrases = all();
    QString report;
    for (std::size_t i = 0; i < ticked.size() && i < std::size_t(phrases.size()); ++i) {
        if (ticked[i])
            report = afterTicking(report, phrases[qsizetype(i)]);
    }
    return report;
}

} // namespace quorvex
