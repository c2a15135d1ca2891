#include "app/settings/appsettings.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace quorvex {

namespace {

const char* kPasswordDefaultSalt = "9f4c2a17d3b86e05";
const char* kDefaultPassword = "kwp7140";
constexpr int kHashRounds = 20000;

QString key(const char* section, const char* name)
{
    return QString::fromLatin1(section) + QLatin1Char('/') + QString::fromLatin1(name);
}

int readInt(const QSettings& s, const char* section, const char* name, int fallback)
{
    bool ok = false;
    const int v = s.value(key(section, name)).toString().trimmed().toInt(&ok);
    return ok ? v : fallback;
}

bool readBool(const QSettings& s, const char* section, const char* name, bool fallback)
{
    const QString v = s.value(key(section, name)).toString().trimmed().toLower();
    if (v == QLatin1String("1") || v == QLatin1String("true"))
        return true;
    if (v == QLatin1String("0") || v == QLatin1String("false"))
        return false;
    return fallback;
}

bool writable(const QString& folder)
{
    const QFileInfo info(folder);
    return info.isDir() && info.isWritable();
}

} // namespace

QString SettingsFile::pathFor(const QString& programFolder, const QString& baseName)
{
    const QString fileName = baseName + QStringLiteral(".INI");
    if (writable(programFolder))
        return QDir(programFolder).filePath(fileName);
    const QString config =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Quorvex");
    QDir().mkpath(config);
    return QDir(config).filePath(fileName);
}

QString SettingsFile::defaultPath()
{
    const QFileInfo exe(QCoreApplication::applicationFilePath());
    return pathFor(exe.absolutePath(), exe.completeBaseName());
}

AppSettings SettingsFile::load() const
{
    AppSettings a;
    QSettings s(m_path, QSettings::IniFormat);
    if (s.status() != QSettings::NoError)
        return a;
    a.windowTop = readInt(s, "Form", "Top", a.windowTop);
    a.windowLeft = readInt(s, "Form", "Left", a.windowLeft);
    a.examCounter = readInt(s, "Form", "Exames", a.examCounter);
    a.printGridColour = readInt(s, "Form", "Imp_mili", a.printGridColour);
    a.gridColour = readInt(s, "Form", "Grade", a.gridColour);
    a.traceColour = readInt(s, "Form", "Curva", a.traceColour);
    a.measurementLead = readInt(s, "Form", "DER", a.measurementLead);
    if (a.measurementLead < 0 || a.measurementLead > 11)
        a.measurementLead = 1;
    a.devicePort = readInt(s, "Form", "Serial", a.devicePort);
    a.lastReportPortrait = readBool(s, "Form", "PRINTER", a.lastReportPortrait);
    a.portrait = readBool(s, "Form", "Retrato", a.portrait);
    a.startMaximised = readBool(s, "Form", "InitMax", a.startMaximised);
    a.extraPorts = s.value(key("Form", "ExtraPorts")).toString();
    a.engineeringPassword = s.value(key("Form", "Engenharia")).toString().toLatin1();
    if (a.engineeringPassword.isEmpty())
        a.engineeringPassword = defaultEngineeringPassword();
    a.tableWindowTop = readInt(s, "Form5", "Top", a.tableWindowTop);
    a.tableWindowLeft = readInt(s, "Form5", "Left", a.tableWindowLeft);
    for (int i = 0; i < 4; ++i) {
        const QByteArray name = "CcampoObrg" + QByteArray::number(i + 1);
        a.mandatoryFields[i] = readBool(s, "FrmCadastroPaciente", name.constData(), a.mandatoryFields[i]);
    }
    return a;
}

bool SettingsFile::save(const AppSettings& a) const
{
    QSettings s(m_path, QSettings::IniFormat);
    s.setAtomicSyncRequired(true);
    s.setValue(key("Form", "Top"), a.windowTop);
    s.setValue(key("Form", "Left"), a.windowLeft);
    s.setValue(key("Form", "Exames"), a.examCounter);
    s.setValue(key("Form", "Imp_mili"), a.printGridColour);
    s.setValue(key("Form", "Grade"), a.gridColour);
    s.setValue(key("Form", "Curva"), a.traceColour);
    s.setValue(key("Form", "DER"), a.measurementLead);
    s.setValue(key("Form", "Serial"), a.devicePort);
    s.setValue(key("Form", "InitMax"), int(a.startMaximised));
    s.setValue(key("Form", "PRINTER"), int(a.lastReportPortrait));
    s.setValue(key("Form", "Retrato"), int(a.portrait));
    if (!a.extraPorts.isEmpty())
        s.setValue(key("Form", "ExtraPorts"), a.extraPorts);
    // Kept as plain text ("salt:hash"), so the file stays readable and editable by IT staff.
    s.setValue(key("Form", "Engenharia"),
               QString::fromLatin1(a.engineeringPassword.isEmpty() ? defaultEngineeringPassword()
                                                                   : a.engineeringPassword));
    s.setValue(key("Form5", "Top"), a.tableWindowTop);
    s.setValue(key("Form5", "Left"), a.tableWindowLeft);
    for (int i = 0; i < 4; ++i)
        s.setValue(QStringLiteral("FrmCadastroPaciente/CcampoObrg%1").arg(i + 1), int(a.mandatoryFields[i]));
    s.sync();
    return s.status() == QSettings::NoError;
}

bool SettingsFile::saveExamCounter(int examCounter) const
{
    QSettings s(m_path, QSettings::IniFormat);
    s.setAtomicSyncRequired(true);
    s.setValue(key("Form", "Exames"), examCounter);
    s.sync();
    return s.status() == QSettings::NoError;
}

QByteArray hashEngineeringPassword(const QString& password, const QByteArray& salt)
{
    QByteArray digest = salt + password.toUtf8();
    for (int i = 0; i < kHashRounds; ++i)
        digest = QCryptographicHash::hash(salt + digest, QCryptographicHash::Sha256);
    return salt + ':' + digest.toHex();
}

QByteArray defaultEngineeringPassword()
{
    static const QByteArray value =
        hashEngineeringPassword(QString::fromLatin1(kDefaultPassword), QByteArray(kPasswordDefaultSalt));
    return value;
}

bool engineeringPasswordMatches(const QByteArray& stored, const QString& typed)
{
    const qsizetype colon = stored.indexOf(':');
    if (colon <= 0)
        return false;
    const QByteArray expected = hashEngineeringPassword(typed, stored.left(colon));
    if (expected.size() != stored.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < stored.size(); ++i)
        diff |= static_cast<unsigned char>(stored[i] ^ expected[i]);
    return diff == 0;
}

} // namespace quorvex
