#include "app/settings/appsettings.h"

#include "users/passwordhash.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <algorithm>
#include <unistd.h>
#include <utility>
#include <vector>

namespace quorvex {

namespace {

// The hash of the engineering panel's password of every installation that never changed it
// (made with `quorvex-cli hash-password`).
const char* kDefaultEngineeringPassword =
    "$argon2id$v=19$m=65536,t=2,p=1$N0hLOWSj+8tffe9meVeAIQ$4Sl23gGYTltsarrwIMduPI9vSiTQyHosbsGCmZ+IA/Q";

// The maintenance login's hash that earlier versions built in and wrote into the program's file:
// its password is known to whoever has seen one installation, so it is no password the
// administrator set.
const char* kRevokedMaintenancePassword =
    "$argon2id$v=19$m=65536,t=2,p=1$QduECQTYJctTZSkAU1IxVQ$rFaZCinQggEa/FSMx8i9jXwvNG7V7acB9PPn16EMuyE";
// The hash of the first-access administrator's password, which the login window's hint shows.
const char* kDefaultFirstAccessPassword =
    "$argon2id$v=19$m=65536,t=2,p=1$FQt+PhqJucTOsadq0aNx/Q$PBGLSe/ODNeDb8HlMCjTi2rpfuh1ncha6K9Kuk5V+A4";

// Earlier versions kept the password as "salt:hash": SHA-256 iterated this many times.
constexpr int kLegacyHashRounds = 20000;
constexpr qsizetype kLegacyDigestHexSize = 64;

const char* kExamCounterKey = "Form/Exames";
const char* kEngineeringPasswordKey = "Form/Engenharia";
const char* kMaintenancePasswordKey = "Login/Manutencao";
const char* kExtraPortsKey = "Form/ExtraPorts";
const char* kReportsFolderKey = "Form/PastaLaudos";

// The workstation's settings folder. Fixed: XDG_CONFIG_DIRS is the user's to set.
const char* kWorkstationFolder = "/etc/xdg/Quorvex";

// The settings that hold password hashes, read only from the administrator's files, with their
// defaults (none for the maintenance login).
struct HashKey
{
    const char* key;
    QByteArray AppSettings::*field;
    QByteArray (*fallback)();
};

const HashKey kHashKeys[] = {
    {kEngineeringPasswordKey, &AppSettings::engineeringPassword, &defaultEngineeringPassword},
    {kMaintenancePasswordKey, &AppSettings::maintenancePassword, nullptr},
    {"Login/PrimeiroAcesso", &AppSettings::firstAccessPassword, &defaultFirstAccessPassword},
};

// The keys below are the stored file's, section names included: they never change.
struct IntKey
{
    const char* key;
    int AppSettings::*field;
};

const IntKey kIntKeys[] = {
    {"Form/Top", &AppSettings::windowTop},        {"Form/Left", &AppSettings::windowLeft},
    {kExamCounterKey, &AppSettings::examCounter}, {"Form/Imp_mili", &AppSettings::printGridColour},
    {"Form/Grade", &AppSettings::gridColour},     {"Form/Curva", &AppSettings::traceColour},
    {"Form/DER", &AppSettings::measurementLead},  {"Form/Serial", &AppSettings::devicePort},
    {"Form5/Top", &AppSettings::tableWindowTop},  {"Form5/Left", &AppSettings::tableWindowLeft},
};

struct BoolKey
{
    const char* key;
    bool AppSettings::*field;
};

const BoolKey kBoolKeys[] = {
    {"Form/PRINTER", &AppSettings::lastReportPortrait},
    {"Form/Retrato", &AppSettings::portrait},
    {"Form/InitMax", &AppSettings::startMaximised},
};

QString mandatoryFieldKey(std::size_t i)
{
    return QStringLiteral("FrmCadastroPaciente/CcampoObrg%1").arg(i + 1);
}

// A value as text; a value with commas that was written without quotes reads as a list.
QString text(const QSettings& s, const QString& key)
{
    const QVariant v = s.value(key);
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}

int readInt(const QSettings& s, const QString& key, int fallback)
{
    bool ok = false;
    const int v = text(s, key).trimmed().toInt(&ok);
    return ok ? v : fallback;
}

bool readBool(const QSettings& s, const QString& key, bool fallback)
{
    const QString v = text(s, key).trimmed().toLower();
    if (v == QLatin1String("1") || v == QLatin1String("true"))
        return true;
    if (v == QLatin1String("0") || v == QLatin1String("false"))
        return false;
    return fallback;
}

// Reads the preferences that the file holds over `a`; what it lacks keeps its value. Passwords
// are not preferences (readPasswords).
void readInto(AppSettings& a, const QString& path)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    const QSettings s(path, QSettings::IniFormat);
    if (s.status() != QSettings::NoError)
        return;
    for (const IntKey& k : kIntKeys)
        a.*k.field = readInt(s, QLatin1String(k.key), a.*k.field);
    for (const BoolKey& k : kBoolKeys)
        a.*k.field = readBool(s, QLatin1String(k.key), a.*k.field);
    for (std::size_t i = 0; i < a.mandatoryFields.size(); ++i)
        a.mandatoryFields[i] = readBool(s, mandatoryFieldKey(i), a.mandatoryFields[i]);
    if (s.contains(QLatin1String(kExtraPortsKey)))
        a.extraPorts = text(s, QLatin1String(kExtraPortsKey));
    if (s.contains(QLatin1String(kReportsFolderKey)))
        a.reportsFolderSetting = text(s, QLatin1String(kReportsFolderKey)).trimmed();
}

// Reads the password hashes that an administrator's file holds over `a`.
void readPasswordsFrom(AppSettings& a, const QString& path)
{
    if (path.isEmpty() || !administratorControls(path))
        return;
    const QSettings s(path, QSettings::IniFormat);
    if (s.status() != QSettings::NoError)
        return;
    for (const HashKey& k : kHashKeys) {
        const QByteArray hash = text(s, QLatin1String(k.key)).trimmed().toLatin1();
        if (!hash.isEmpty())
            a.*k.field = hash;
    }
    if (a.maintenancePassword == kRevokedMaintenancePassword)
        a.maintenancePassword.clear();
}

// Every preference with the text it is written as: integers in decimal, booleans as 0/1.
std::vector<std::pair<QString, QString>> entries(const AppSettings& a)
{
    std::vector<std::pair<QString, QString>> out;
    for (const IntKey& k : kIntKeys)
        out.emplace_back(QLatin1String(k.key), QString::number(a.*k.field));
    for (const BoolKey& k : kBoolKeys)
        out.emplace_back(QLatin1String(k.key), QString::number(int(a.*k.field)));
    for (std::size_t i = 0; i < a.mandatoryFields.size(); ++i)
        out.emplace_back(mandatoryFieldKey(i), QString::number(int(a.mandatoryFields[i])));
    // An empty list leaves the file's own entry (an administrator's) as it is.
    if (!a.extraPorts.isEmpty())
        out.emplace_back(QLatin1String(kExtraPortsKey), a.extraPorts);
    if (!a.reportsFolderSetting.isEmpty())
        out.emplace_back(QLatin1String(kReportsFolderKey), a.reportsFolderSetting);
    return out;
}

// The counter never goes back: another session, or another user, may have written a larger one.
int laterCounter(const QSettings& s, int examCounter)
{
    return std::max(examCounter, readInt(s, QLatin1String(kExamCounterKey), examCounter));
}

// Whether the file can be written, asked before writing: the settings reader keeps the changes of
// a write that failed and offers them to every later reader of the file in this process.
bool canWrite(const QString& path)
{
    const QFileInfo info(path);
    if (info.exists())
        return QFile(path).open(QIODevice::ReadWrite);
    if (!QDir().mkpath(info.path()))
        return false;
    QTemporaryFile probe(QDir(info.path()).filePath(QStringLiteral("probe-XXXXXX")));
    return probe.open();
}

QByteArray legacyHash(const QString& password, const QByteArray& salt)
{
    QByteArray digest = salt + password.toUtf8();
    for (int i = 0; i < kLegacyHashRounds; ++i)
        digest = QCryptographicHash::hash(salt + digest, QCryptographicHash::Sha256);
    return salt + ':' + digest.toHex();
}

bool isLegacyHash(const QByteArray& stored)
{
    const qsizetype colon = stored.indexOf(':');
    return colon > 0 && stored.size() - colon - 1 == kLegacyDigestHexSize;
}

bool sameInConstantTime(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

bool administratorControls(const QString& path)
{
    const QFileInfo file(path);
    if (!file.exists())
        return false;
    const QFileInfo real(file.canonicalFilePath());
    const uint me = uint(::geteuid());
    for (const QFileInfo& f : {real, QFileInfo(real.absolutePath())}) {
        if (f.ownerId() != 0 && f.ownerId() != me)
            return false;
        if (f.permissions() & (QFileDevice::WriteGroup | QFileDevice::WriteOther))
            return false;
    }
    return true;
}

SettingsFile SettingsFile::installed(const QString& programFolder, const QString& baseName)
{
    const QString fileName = baseName + QStringLiteral(".INI");
    const QString userFolder =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Quorvex");
    return SettingsFile(QDir(programFolder).filePath(fileName), QDir(userFolder).filePath(fileName),
                        QDir(QLatin1String(kWorkstationFolder)).filePath(fileName));
}

SettingsFile SettingsFile::forRunningProgram()
{
    const QFileInfo exe(QCoreApplication::applicationFilePath());
    return installed(exe.absolutePath(), exe.completeBaseName());
}

QString SettingsFile::pathFor(const QString& programFolder, const QString& baseName)
{
    const SettingsFile files = installed(programFolder, baseName);
    const QFileInfo program(files.programFile());
    if (program.exists() || QFileInfo(programFolder).isWritable())
        return files.programFile();
    return files.userFile();
}

QStringList SettingsFile::locations() const
{
    QStringList out{m_programFile};
    if (!m_userFile.isEmpty())
        out << m_userFile;
    return out;
}

AppSettings SettingsFile::load() const
{
    AppSettings a;
    readInto(a, m_programFile);
    const int sharedCounter = a.examCounter;
    readInto(a, m_userFile);
    a.examCounter = std::max(a.examCounter, sharedCounter);
    if (a.measurementLead < 0 || a.measurementLead > 11)
        a.measurementLead = 1;
    readPasswords(a);
    return a;
}

void SettingsFile::readPasswords(AppSettings& a) const
{
    readPasswordsFrom(a, m_workstationFile);
    readPasswordsFrom(a, m_programFile);
    for (const HashKey& k : kHashKeys) {
        if ((a.*k.field).isEmpty() && k.fallback)
            a.*k.field = k.fallback();
    }
}

template <typename Write>
bool SettingsFile::write(Write&& apply) const
{
    if (canWrite(m_programFile)) {
        QSettings s(m_programFile, QSettings::IniFormat);
        // Replaced atomically when the folder allows it; a file that an administrator made
        // writable in a read-only folder is rewritten in place.
        s.setAtomicSyncRequired(false);
        apply(s, nullptr);
        s.sync();
        if (s.status() == QSettings::NoError) {
            // What the user's file held is in the program's file now.
            if (!m_userFile.isEmpty() && QFileInfo::exists(m_userFile))
                QFile::remove(m_userFile);
            return true;
        }
    }
    if (m_userFile.isEmpty() || !canWrite(m_userFile))
        return false;
    // Only what differs from the program's file, so that an administrator's later changes to it
    // still reach this user.
    AppSettings shared;
    readInto(shared, m_programFile);
    QSettings s(m_userFile, QSettings::IniFormat);
    s.setAtomicSyncRequired(true);
    apply(s, &shared);
    s.sync();
    return s.status() == QSettings::NoError;
}

bool SettingsFile::save(const AppSettings& a) const
{
    AppSettings read;
    readPasswords(read);
    return write([&a, &read](QSettings& s, const AppSettings* shared) {
        if (shared) {
            // A user's file holds no password (earlier versions wrote them there too).
            for (const HashKey& k : kHashKeys)
                s.remove(QLatin1String(k.key));
        } else {
            // Written by earlier versions as the built-in default, not by an administrator.
            if (text(s, QLatin1String(kMaintenancePasswordKey)).trimmed().toLatin1() ==
                kRevokedMaintenancePassword)
                s.remove(QLatin1String(kMaintenancePasswordKey));
            // The panel's password only when it changed during the run (a value of an earlier
            // form replaced once it matched).
            if (!a.engineeringPassword.isEmpty() && a.engineeringPassword != read.engineeringPassword)
                s.setValue(QLatin1String(kEngineeringPasswordKey),
                           QString::fromLatin1(a.engineeringPassword));
        }
        const auto sharedEntries = shared ? entries(*shared) : std::vector<std::pair<QString, QString>>{};
        for (const auto& [key, value] : entries(a)) {
            const QString written = key == QLatin1String(kExamCounterKey)
                                        ? QString::number(laterCounter(s, a.examCounter))
                                        : value;
            const bool asShared = std::find(sharedEntries.begin(), sharedEntries.end(),
                                            std::pair<QString, QString>(key, written)) != sharedEntries.end();
            if (asShared)
                s.remove(key);
            else
                s.setValue(key, written);
        }
    });
}

bool SettingsFile::saveExamCounter(int examCounter) const
{
    return write([examCounter](QSettings& s, const AppSettings* shared) {
        const int counter = laterCounter(s, examCounter);
        if (shared && shared->examCounter == counter)
            s.remove(QLatin1String(kExamCounterKey));
        else
            s.setValue(QLatin1String(kExamCounterKey), counter);
    });
}

QString reportsFolder(const AppSettings& settings)
{
    if (!settings.reportsFolderSetting.isEmpty())
        return QDir::cleanPath(settings.reportsFolderSetting);
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        documents = QDir::homePath();
    return QDir(documents).filePath(QStringLiteral("Quorvex"));
}

QByteArray defaultEngineeringPassword()
{
    return QByteArray(kDefaultEngineeringPassword);
}

QByteArray defaultFirstAccessPassword()
{
    return QByteArray(kDefaultFirstAccessPassword);
}

bool engineeringPasswordMatches(const QByteArray& stored, const QString& typed)
{
    if (PasswordHash::isHash(stored))
        return PasswordHash::verify(stored, typed);
    if (!isLegacyHash(stored))
        return false;
    return sameInConstantTime(legacyHash(typed, stored.left(stored.indexOf(':'))), stored);
}

bool engineeringPasswordNeedsRehash(const QByteArray& stored)
{
    return !PasswordHash::isHash(stored) || PasswordHash::needsRehash(stored);
}

} // namespace quorvex
