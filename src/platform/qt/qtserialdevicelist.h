#pragma once

#include "platform/serialdevicelist.h"

#include <QStringList>
#include <QTimer>

namespace quorvex {

// The system's serial ports followed by extra device paths (from the settings, so that a
// pseudo-terminal can stand for the device); an extra path is listed while it exists. The ports
// present are polled about once a second and a change is announced with changed().
class QtSerialDeviceList : public SerialDeviceList
{
public:
    static constexpr int kPollMs = 1000;

    explicit QtSerialDeviceList(QStringList extraPaths, bool includeSystemPorts = true);

    // Paths from a settings text: separated by ";", blanks around each trimmed, empty ones dropped.
    static QStringList parseExtraPorts(const QString& text);

    int count() const override { return int(m_paths.size()); }
    void select(int index) override;
    int selectedIndex() const override { return m_selected; }
    int portNumber() const override;
    QString selectedPath() const override;
    void refresh() override;

    // Checks the ports present now and announces a change; the poll timer calls it.
    void poll();

private:
    QStringList present() const;

    QStringList m_extraPaths;
    bool m_includeSystemPorts;
    QStringList m_paths;
    QStringList m_lastSeen;
    int m_selected = -1;
    QTimer m_pollTimer;
};

} // namespace quorvex
