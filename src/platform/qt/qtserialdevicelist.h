#pragma once

#include "platform/qt/folderwatch.h"
#include "platform/serialdevicelist.h"

#include <QStringList>
#include <QTimer>

#include <functional>
#include <vector>

namespace quorvex {

// The system's serial ports followed by extra device paths (from the settings, so that a
// pseudo-terminal can stand for the device); an extra path is listed while it exists.
//
// Enumerating the system's ports walks every terminal the system has (thousands of file opens),
// so it is done at the start and then only when a serial device node appears in or leaves the
// device folder. Changes are noticed from the kernel's notices on that folder, on the extra paths'
// folders and on the devices the extra paths lead to; where a notice cannot be had, the serial
// names in the device folder and the extra paths are looked at (one listing, one stat each) once
// a second. A change of the devices present is announced with changed() within a second.
class QtSerialDeviceList : public SerialDeviceList
{
public:
    // The notices of one change come in a burst: the look waits this long after the first.
    static constexpr int kSettleMs = 100;
    // The system may still be setting a new device up at the first look: a second look follows.
    static constexpr int kSecondLookMs = 1000;
    // Without notices the device folder and the extra paths are looked at this often.
    static constexpr int kFallbackMs = 1000;

    // Where the system's serial ports come from.
    struct SystemPorts
    {
        // The folder their device nodes appear in.
        QString folder;
        // The ports present, in the order they are listed.
        std::function<QStringList()> enumerate;
        // False: no notices are asked for and the folder is looked at once a second.
        bool notices = true;
    };
    // The serial port library's ports, whose nodes appear in /dev.
    static SystemPorts serialPorts();

    // Without the system's ports, only the extra paths are listed.
    explicit QtSerialDeviceList(QStringList extraPaths, bool includeSystemPorts = true);
    QtSerialDeviceList(QStringList extraPaths, SystemPorts system);

    // Paths from a settings text: separated by ";", blanks around each trimmed, empty ones dropped.
    static QStringList parseExtraPorts(const QString& text);
    // A name the system gives serial device nodes ("ttyUSB0", "ttyACM1", "rfcomm0").
    static bool isSerialDeviceName(const QString& name);

    int count() const override { return int(m_paths.size()); }
    void select(int index) override;
    int selectedIndex() const override { return m_selected; }
    int portNumber() const override;
    QString selectedPath() const override;
    void refresh() override;

    // How many times the system's ports have been enumerated.
    int enumerations() const { return m_enumerations; }
    // Every change is noticed from the kernel's notices; false while the fallback looks.
    bool usesNotices() const { return !m_fallback.isActive(); }

private:
    struct ExtraPort
    {
        QString path;
        QString folder;
        QString name;
        int folderWatch = -1;
        int fileWatch = -1;
    };

    void watchAll();
    void entryChanged(int id, const QString& name);
    void fileGone(int id);
    void noticesLost();
    void lookSoon();
    void look();
    void secondLook();
    void fallbackLook();
    void enumerateSystem();
    QStringList serialNames() const;
    bool needsFallback() const;
    QStringList present() const;
    void announceIfChanged();

    SystemPorts m_system;
    bool m_includeSystem;
    std::vector<ExtraPort> m_extras;
    FolderWatch m_watch;
    int m_systemWatch = -1;
    // The system's ports at the last enumeration, and the serial names of the device folder the
    // fallback saw last.
    QStringList m_systemPorts;
    QStringList m_systemNames;
    bool m_systemChanged = false;
    int m_enumerations = 0;
    QStringList m_paths;
    QStringList m_lastSeen;
    int m_selected = -1;
    QTimer m_settle;
    QTimer m_secondLook;
    QTimer m_fallback;
};

} // namespace quorvex
