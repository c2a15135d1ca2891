#include "measurementjson.h"

#include <QJsonArray>

namespace quorvex::cli {

namespace {

template <typename Texts>
QJsonArray textArray(const Texts& texts)
{
    QJsonArray out;
    for (const QString& t : texts)
        out.append(t);
    return out;
}

} // namespace

QJsonObject measurementResultsJson(const MeasurementSet& set)
{
    QJsonArray amplitudes;
    for (const auto& row : set.amplitudes)
        amplitudes.append(textArray(row));
    QJsonObject out;
    out.insert(QStringLiteral("intervals"), textArray(set.intervals));
    out.insert(QStringLiteral("amplitudes"), amplitudes);
    out.insert(QStringLiteral("st"), textArray(set.st));
    return out;
}

} // namespace quorvex::cli
