#include "platform/qt/qtserialdevicelist.h"

#include "platform/serialportnumber.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>

#include <array>

namespace quorvex {

namespace {
// How the system names the nodes of serial devices: ttyS0, ttyUSB0, ttyACM0, ttyAMA0, ... (every
// serial driver's name begins with "tty"), and Bluetooth, infrared and null-modem ports.
constexpr std::array<const char*, 4> kSerialNamePrefixes{"tty", "rfcomm", "ircomm", "tnt"};
} // namespace

QtSerialDeviceList::SystemPorts QtSerialDeviceList::serialPorts()
{
    return {QStringLiteral("/dev"),
            [] {
                QStringList paths;
                for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
                    paths.append(info.systemLocation());
                return paths;
            },
            true};
}

QtSerialDeviceList::QtSerialDeviceList(QStringList extraPaths, bool includeSystemPorts)
    : QtSerialDeviceList(std::move(extraPaths), includeSystemPorts ? serialPorts() : SystemPorts{})
{}

QtSerialDeviceList::QtSerialDeviceList(QStringList extraPaths, SystemPorts system)
    : m_system(std::move(system)), m_includeSystem(bool(m_system.enumerate))
{
    for (const QString& path : extraPaths) {
        const QFileInfo info(path);
        m_extras.push_back({path, info.absolutePath(), info.fileName()});
    }
    m_settle.setSingleShot(true);
    m_settle.setInterval(kSettleMs);
    connect(&m_settle, &QTimer::timeout, this, &QtSerialDeviceList::look);
    m_secondLook.setSingleShot(true);
    m_secondLook.setInterval(kSecondLookMs);
    connect(&m_secondLook, &QTimer::timeout, this, &QtSerialDeviceList::secondLook);
    m_fallback.setInterval(kFallbackMs);
    connect(&m_fallback, &QTimer::timeout, this, &QtSerialDeviceList::fallbackLook);
    connect(&m_watch, &FolderWatch::entryChanged, this, &QtSerialDeviceList::entryChanged);
    connect(&m_watch, &FolderWatch::fileGone, this, &QtSerialDeviceList::fileGone);
    connect(&m_watch, &FolderWatch::noticesLost, this, &QtSerialDeviceList::noticesLost);

    // The watches first, so that nothing that changes after the enumeration goes unnoticed.
    watchAll();
    if (m_includeSystem) {
        m_systemNames = serialNames();
        enumerateSystem();
    }
    refresh();
    m_lastSeen = m_paths;
    if (needsFallback())
        m_fallback.start();
}

QStringList QtSerialDeviceList::parseExtraPorts(const QString& text)
{
    QStringList paths;
    for (const QString& part : text.split(QLatin1Char(';'))) {
        const QString path = part.trimmed();
        if (!path.isEmpty())
            paths.append(path);
    }
    return paths;
}

bool QtSerialDeviceList::isSerialDeviceName(const QString& name)
{
    for (const char* prefix : kSerialNamePrefixes) {
        if (name.startsWith(QLatin1String(prefix)))
            return true;
    }
    return false;
}

void QtSerialDeviceList::select(int index)
{
    if (index >= 0 && index < count())
        m_selected = index;
}

int QtSerialDeviceList::portNumber() const
{
    return m_selected < 0 ? -1 : serialPortNumber(m_paths.at(m_selected));
}

QString QtSerialDeviceList::selectedPath() const
{
    return m_selected < 0 ? QString() : m_paths.at(m_selected);
}

void QtSerialDeviceList::refresh()
{
    // The system's ports as the last enumeration found them: every change since was noticed.
    m_paths = present();
    m_selected = m_paths.isEmpty() ? -1 : 0;
}

void QtSerialDeviceList::watchAll()
{
    if (!m_system.notices)
        return;
    if (m_includeSystem && m_systemWatch < 0)
        m_systemWatch = m_watch.watchFolder(m_system.folder);
    for (ExtraPort& extra : m_extras) {
        if (extra.folderWatch < 0)
            extra.folderWatch = m_watch.watchFolder(extra.folder);
        // The device behind the path (a symbolic link's target) can go while the path stays.
        if (extra.fileWatch < 0 && QFileInfo::exists(extra.path))
            extra.fileWatch = m_watch.watchFile(extra.path);
    }
}

void QtSerialDeviceList::entryChanged(int id, const QString& name)
{
    if (id == m_systemWatch && isSerialDeviceName(name)) {
        m_systemChanged = true;
        lookSoon();
    }
    for (const ExtraPort& extra : m_extras) {
        if (id == extra.folderWatch && name == extra.name)
            lookSoon();
    }
}

void QtSerialDeviceList::fileGone(int id)
{
    // A watch that ended (its folder or file removed) is set again at the next look, if it can be.
    if (id == m_systemWatch) {
        m_systemWatch = -1;
        m_systemChanged = true;
    }
    for (ExtraPort& extra : m_extras) {
        if (id == extra.fileWatch)
            extra.fileWatch = -1;
        if (id == extra.folderWatch)
            extra.folderWatch = -1;
    }
    lookSoon();
}

void QtSerialDeviceList::noticesLost()
{
    m_systemChanged = true;
    lookSoon();
}

void QtSerialDeviceList::lookSoon()
{
    if (!m_settle.isActive())
        m_settle.start();
}

void QtSerialDeviceList::look()
{
    watchAll();
    if (m_systemChanged) {
        m_systemChanged = false;
        enumerateSystem();
        m_secondLook.start();
    }
    announceIfChanged();
    if (needsFallback() && !m_fallback.isActive())
        m_fallback.start();
}

void QtSerialDeviceList::secondLook()
{
    enumerateSystem();
    announceIfChanged();
}

void QtSerialDeviceList::fallbackLook()
{
    watchAll();
    if (m_includeSystem && m_systemWatch < 0) {
        QStringList names = serialNames();
        if (names != m_systemNames) {
            m_systemNames = std::move(names);
            enumerateSystem();
        }
    }
    announceIfChanged();
    if (!needsFallback())
        m_fallback.stop();
}

void QtSerialDeviceList::enumerateSystem()
{
    ++m_enumerations;
    m_systemPorts = m_system.enumerate();
}

QStringList QtSerialDeviceList::serialNames() const
{
    QStringList filters;
    for (const char* prefix : kSerialNamePrefixes)
        filters.append(QLatin1String(prefix) + QLatin1Char('*'));
    return QDir(m_system.folder)
        .entryList(filters, QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

bool QtSerialDeviceList::needsFallback() const
{
    if (m_includeSystem && m_systemWatch < 0)
        return true;
    for (const ExtraPort& extra : m_extras) {
        if (extra.folderWatch < 0)
            return true;
    }
    return false;
}

QStringList QtSerialDeviceList::present() const
{
    QStringList paths = m_systemPorts;
    for (const ExtraPort& extra : m_extras) {
        if (QFileInfo::exists(extra.path) && !paths.contains(extra.path))
            paths.append(extra.path);
    }
    return paths;
}

void QtSerialDeviceList::announceIfChanged()
{
    QStringList now = present();
    if (now == m_lastSeen)
        return;
    m_lastSeen = std::move(now);
    Q_EMIT changed();
}

} // namespace quorvex
