#include "platform/dicomsettings.h"

#include "platform/dicomvalues.h"

#include <QSettings>

namespace quorvex {

namespace {

QString setting(const QString& section, const QString& key, const QString& value)
{
    return QStringLiteral("[%1] %2 = \"%3\"").arg(section, key, cleanText(value, 80));
}

// A number setting; the problem is noted when the key is there but holds no number.
int number(const QSettings& settings, const QString& section, const QString& key, int fallback,
           QString& problem)
{
    const QVariant value = settings.value(section + QLatin1Char('/') + key);
    if (!value.isValid() || value.toString().trimmed().isEmpty())
        return fallback;
    bool ok = false;
    const int n = value.toString().trimmed().toInt(&ok);
    if (!ok && problem.isEmpty())
        problem = setting(section, key, value.toString());
    return ok ? n : -1;
}

QString text(const QSettings& settings, const QString& section, const QString& key,
             const QString& fallback = {})
{
    const QString value = settings.value(section + QLatin1Char('/') + key).toString();
    return value.trimmed().isEmpty() ? fallback : value.trimmed();
}

} // namespace

DicomSettings DicomSettings::fromSettings(const QSettings& settings)
{
    DicomSettings s;
    const QString pacs = QStringLiteral("PACS");
    s.pacs.host = text(settings, pacs, QStringLiteral("Host"));
    s.pacs.port = number(settings, pacs, QStringLiteral("Port"), kDefaultPort, s.m_pacsProblem);
    s.pacs.calledAeTitle = text(settings, pacs, QStringLiteral("AETitle"));
    s.pacs.callingAeTitle = text(settings, pacs, QStringLiteral("LocalAETitle"), QStringLiteral("QUORVEX"));
    s.pacs.timeoutSeconds =
        number(settings, pacs, QStringLiteral("TimeoutSeconds"), kDefaultTimeoutSeconds, s.m_stationProblem);

    const QString worklist = QStringLiteral("Worklist");
    s.worklist.host = text(settings, worklist, QStringLiteral("Host"));
    s.worklist.port = number(settings, worklist, QStringLiteral("Port"), kDefaultPort, s.m_worklistProblem);
    s.worklist.calledAeTitle = text(settings, worklist, QStringLiteral("AETitle"));
    s.worklist.callingAeTitle = s.pacs.callingAeTitle;
    s.worklist.timeoutSeconds = s.pacs.timeoutSeconds;
    return s;
}

ResultOf<DicomPeer, NetworkFailure> DicomSettings::pacsPeer() const
{
    for (const QString& problem : {m_pacsProblem, m_stationProblem})
        if (!problem.isEmpty())
            return {NetworkFailure::InvalidSettings, problem};
    if (Result<NetworkFailure> checked = checkPeer(pacs, QStringLiteral("PACS"), QStringLiteral("PACS"));
        !checked)
        return checked;
    return pacs;
}

ResultOf<DicomPeer, NetworkFailure> DicomSettings::worklistPeer() const
{
    for (const QString& problem : {m_worklistProblem, m_stationProblem})
        if (!problem.isEmpty())
            return {NetworkFailure::InvalidSettings, problem};
    if (Result<NetworkFailure> checked =
            checkPeer(worklist, QStringLiteral("Worklist"), QStringLiteral("PACS"));
        !checked)
        return checked;
    return worklist;
}

Result<NetworkFailure> checkPeer(const DicomPeer& peer, const QString& section, const QString& stationSection)
{
    const auto invalid = [&](const char* key, const QString& value) -> Result<NetworkFailure> {
        return {NetworkFailure::InvalidSettings, setting(section, QLatin1String(key), value)};
    };
    const auto invalidStation = [&](const char* key, const QString& value) -> Result<NetworkFailure> {
        return {NetworkFailure::InvalidSettings, setting(stationSection, QLatin1String(key), value)};
    };
    // The network library keeps "host:port" in 64 bytes; a host is a name or an IPv4 address.
    const QString host = peer.host.trimmed();
    bool hostValid = !host.isEmpty() && host.size() <= 57;
    for (const QChar c : host)
        hostValid =
            hostValid && c.unicode() < 0x80 &&
            (c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('_'));
    if (!hostValid)
        return invalid("Host", peer.host);
    if (peer.port < 1 || peer.port > 65535)
        return invalid("Port", QString::number(peer.port));
    if (!isValidAeTitle(peer.calledAeTitle))
        return invalid("AETitle", peer.calledAeTitle);
    if (!isValidAeTitle(peer.callingAeTitle))
        return invalidStation("LocalAETitle", peer.callingAeTitle);
    if (peer.timeoutSeconds < 1 || peer.timeoutSeconds > DicomSettings::kMaxTimeoutSeconds)
        return invalidStation("TimeoutSeconds", QString::number(peer.timeoutSeconds));
    return {};
}

} // namespace quorvex
