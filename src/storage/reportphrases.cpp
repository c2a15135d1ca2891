#include "storage/reportphrases.h"

#include <QFile>
#include <QHash>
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

// A line of a report as it is compared with the phrases: without its trailing blanks, which a
// stored report loses at its end.
QString withoutTrailingBlanks(QString line)
{
    while (!line.isEmpty() && line.back().isSpace())
        line.chop(1);
    return line;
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

std::array<bool, ReportPhrases::kCount> ReportPhrases::tickedIn(const QString& report)
{
    static const QHash<QString, int> indexOf = [] {
        QHash<QString, int> index;
        const QStringList& phrases = all();
        for (int i = 0; i < phrases.size() && i < kCount; ++i)
            index.insert(withoutTrailingBlanks(phrases[i]), i);
        return index;
    }();
    std::array<bool, kCount> ticked{};
    QString lines = report;
    lines.replace(QLatin1String(kLineEnd), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QString& line : lines.split(QLatin1Char('\n'))) {
        if (const auto found = indexOf.constFind(withoutTrailingBlanks(line)); found != indexOf.constEnd())
            ticked[std::size_t(*found)] = true;
    }
    return ticked;
}

} // namespace quorvex
