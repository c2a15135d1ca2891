#include "app/settings/hospitalservers.h"

#include "platform/dicomsettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <fcntl.h>
#include <unistd.h>

namespace quorvex {

namespace {

// One value of the window: where the file keeps it, what the window calls it, what it may be,
// and where the typed values hold it.
struct FieldRow
{
    HospitalField field;
    const char* section;
    const char* key;
    const char* caption;
    const char* rule;
    DicomPeer HospitalServers::*peer;
    QString DicomPeer::*text; // null for a number
    int DicomPeer::*number;
};

const char kHostRule[] = "informe o nome ou o endereço IPv4 do servidor (letras sem acento, números, "
                         "ponto, hífen ou sublinhado; até 57 caracteres)";
const char kPortRule[] = "informe um número de 1 a 65535";
const char kAeTitleRule[] = "informe de 1 a 16 caracteres sem acento, sem \\";

const FieldRow kFields[] = {
    {HospitalField::PacsHost, "PACS", "Host", "Host do PACS", kHostRule, &HospitalServers::pacs,
     &DicomPeer::host, nullptr},
    {HospitalField::PacsPort, "PACS", "Port", "Porta do PACS", kPortRule, &HospitalServers::pacs, nullptr,
     &DicomPeer::port},
    {HospitalField::PacsAeTitle, "PACS", "AETitle", "AE Title do PACS", kAeTitleRule, &HospitalServers::pacs,
     &DicomPeer::calledAeTitle, nullptr},
    {HospitalField::LocalAeTitle, "PACS", "LocalAETitle", "AE Title desta estação", kAeTitleRule,
     &HospitalServers::pacs, &DicomPeer::callingAeTitle, nullptr},
    {HospitalField::TimeoutSeconds, "PACS", "TimeoutSeconds", "Tempo limite", "informe de 1 a 600 segundos",
     &HospitalServers::pacs, nullptr, &DicomPeer::timeoutSeconds},
    {HospitalField::WorklistHost, "Worklist", "Host", "Host da lista de trabalho", kHostRule,
     &HospitalServers::worklist, &DicomPeer::host, nullptr},
    {HospitalField::WorklistPort, "Worklist", "Port", "Porta da lista de trabalho", kPortRule,
     &HospitalServers::worklist, nullptr, &DicomPeer::port},
    {HospitalField::WorklistAeTitle, "Worklist", "AETitle", "AE Title da lista de trabalho", kAeTitleRule,
     &HospitalServers::worklist, &DicomPeer::calledAeTitle, nullptr},
};

const FieldRow& row(HospitalField field)
{
    return kFields[int(field)];
}

bool stationField(HospitalField field)
{
    return field == HospitalField::LocalAeTitle || field == HospitalField::TimeoutSeconds;
}

HospitalServer serverOf(HospitalField field)
{
    return field >= HospitalField::WorklistHost ? HospitalServer::Worklist : HospitalServer::Pacs;
}

QString valueText(const HospitalServers& servers, const FieldRow& r)
{
    const DicomPeer& peer = servers.*r.peer;
    return r.text ? peer.*r.text : QString::number(peer.*r.number);
}

// The field's value alone, put into a peer whose other values are good, through the network's
// own rules: the rules stay in one place and the failure is this field's.
std::optional<InvalidField> checkField(const HospitalServers& servers, const FieldRow& r)
{
    DicomPeer probe{QStringLiteral("localhost"), 104, QStringLiteral("A"), QStringLiteral("A"), 10};
    const DicomPeer& typed = servers.*r.peer;
    if (r.text)
        probe.*r.text = typed.*r.text;
    else
        probe.*r.number = typed.*r.number;
    const QString section = QLatin1String(r.section);
    if (checkPeer(probe, section, section))
        return std::nullopt;
    return InvalidField{r.field, valueText(servers, r)};
}

QString keyOf(const FieldRow& r)
{
    return QStringLiteral("%1/%2").arg(QLatin1String(r.section), QLatin1String(r.key));
}

// Whether the file can be written, asked before QSettings writes: it keeps the changes of a
// failed write for every later reader of the file in this process. A file that is not there is
// made here, readable and writable by its owner alone, so that the settings never pass through a
// file others may read.
bool prepareFile(const QString& path)
{
    const QFileInfo info(path);
    if (info.exists())
        return QFile(path).open(QIODevice::ReadWrite);
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

} // namespace

DicomPeer HospitalServers::peer(HospitalServer server) const
{
    if (server == HospitalServer::Pacs)
        return pacs;
    DicomPeer p = worklist;
    p.callingAeTitle = pacs.callingAeTitle;
    p.timeoutSeconds = pacs.timeoutSeconds;
    return p;
}

bool HospitalServers::uses(HospitalServer server) const
{
    const DicomPeer& p = server == HospitalServer::Pacs ? pacs : worklist;
    return !p.host.trimmed().isEmpty() || !p.calledAeTitle.trimmed().isEmpty();
}

bool HospitalServers::operator==(const HospitalServers& other) const
{
    const auto same = [](const DicomPeer& a, const DicomPeer& b) {
        return a.host == b.host && a.port == b.port && a.calledAeTitle == b.calledAeTitle &&
               a.callingAeTitle == b.callingAeTitle && a.timeoutSeconds == b.timeoutSeconds;
    };
    return same(pacs, other.pacs) && same(worklist, other.worklist);
}

HospitalServers HospitalServersFile::load() const
{
    const QSettings file(m_path, QSettings::IniFormat);
    const DicomSettings read = DicomSettings::fromSettings(file);
    HospitalServers servers;
    servers.pacs = read.pacs;
    servers.worklist.host = read.worklist.host;
    servers.worklist.port = read.worklist.port;
    servers.worklist.calledAeTitle = read.worklist.calledAeTitle;
    return servers;
}

Result<HospitalServersFailure> HospitalServersFile::save(const HospitalServers& servers) const
{
    if (const std::optional<InvalidField> invalid = check(servers))
        return {HospitalServersFailure::InvalidValue,
                QStringLiteral("[%1] %2").arg(QLatin1String(row(invalid->field).section),
                                              QLatin1String(row(invalid->field).key))};
    if (!prepareFile(m_path))
        return {HospitalServersFailure::CannotWrite, m_path};
    QSettings file(m_path, QSettings::IniFormat);
    // Replaced atomically when the folder allows it (the new file keeps the old one's
    // permissions); a file an administrator made writable in a read-only folder is rewritten.
    file.setAtomicSyncRequired(false);
    for (const FieldRow& r : kFields) {
        const bool kept = stationField(r.field) || servers.uses(serverOf(r.field));
        const QString value = valueText(servers, r).trimmed();
        if (kept && !value.isEmpty())
            file.setValue(keyOf(r), value);
        else
            file.remove(keyOf(r));
    }
    file.sync();
    if (file.status() != QSettings::NoError)
        return {HospitalServersFailure::CannotWrite, m_path};
    return {};
}

std::optional<InvalidField> check(const HospitalServers& servers)
{
    for (const FieldRow& r : kFields) {
        if (!stationField(r.field) && !servers.uses(serverOf(r.field)))
            continue;
        if (std::optional<InvalidField> invalid = checkField(servers, r))
            return invalid;
    }
    return std::nullopt;
}

std::optional<InvalidField> check(const HospitalServers& servers, HospitalServer server)
{
    for (const FieldRow& r : kFields) {
        if (!stationField(r.field) && serverOf(r.field) != server)
            continue;
        if (std::optional<InvalidField> invalid = checkField(servers, r))
            return invalid;
    }
    return std::nullopt;
}

QString hospitalServersFile(const SettingsFile& files)
{
    const QFileInfo program(files.programFile());
    if (files.userFile().isEmpty() || program.exists() || QFileInfo(program.absolutePath()).isWritable())
        return files.programFile();
    return files.userFile();
}

bool mayEditHospitalServers(ProfileLevel level)
{
    switch (level) {
    case ProfileLevel::Maintenance:
    case ProfileLevel::Master:
    case ProfileLevel::Admin:
        return true;
    case ProfileLevel::Medico:
    case ProfileLevel::Tecnico:
    case ProfileLevel::OtherProfile:
    case ProfileLevel::None:
        break;
    }
    return false;
}

QString invalidFieldText(const InvalidField& invalid)
{
    const FieldRow& r = row(invalid.field);
    return QStringLiteral("%1: %2.").arg(QString::fromUtf8(r.caption), QString::fromUtf8(r.rule));
}

QString hospitalServersFailureText(const Result<HospitalServersFailure>& failure)
{
    switch (failure.reason()) {
    case HospitalServersFailure::InvalidValue:
        return QStringLiteral("As configurações não foram gravadas: o valor de %1 não pode ser usado.")
            .arg(failure.detail());
    case HospitalServersFailure::CannotWrite:
        break;
    }
    return QStringLiteral("Não foi possível gravar as configurações em \"%1\". Verifique se o arquivo "
                          "pode ser alterado por este usuário.")
        .arg(failure.detail());
}

QString hospitalServerName(HospitalServer server)
{
    return server == HospitalServer::Pacs ? QStringLiteral("PACS") : QStringLiteral("lista de trabalho");
}

} // namespace quorvex
