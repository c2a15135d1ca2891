#include "platform/qt/qtserialdevicelist.h"

#include "platform/serialportnumber.h"

#include <QFileInfo>
#include <QSerialPortInfo>

namespace quorvex {

QtSerialDeviceList::QtSerialDeviceList(QStringList extraPaths, bool includeSystemPorts)
    : m_extraPaths(std::move(extraPaths)), m_includeSystemPorts(includeSystemPorts)
{
    refresh();
    m_lastSeen = m_paths;
    m_pollTimer.setInterval(kPollMs);
    connect(&m_pollTimer, &QTimer::timeout, this, &QtSerialDeviceList::poll);
    m_pollTimer.start();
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
    m_paths = present();
    m_selected = m_paths.isEmpty() ? -1 : 0;
}

void QtSerialDeviceList::poll()
{
    const QStringList now = present();
    if (now == m_lastSeen)
        return;
    m_lastSeen = now;
    Q_EMIT changed();
}

QStringList QtSerialDeviceList::present() const
{
    QStringList paths;
    if (m_includeSystemPorts) {
        for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
            paths.append(info.systemLocation());
    }
    for (const QString& path : m_extraPaths) {
        if (QFileInfo::exists(path) && !paths.contains(path))
            paths.append(path);
    }
    return paths;
}

} // namespace quorvex
