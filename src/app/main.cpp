#include "app/mainwindow.h"
#include "app/settings/appsettings.h"
#include "platform/qtclock.h"
#include "platform/qtserialdevicelist.h"
#include "platform/qtserialport.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvex V 1.00"));

    quorvex::SettingsFile settingsFile(quorvex::SettingsFile::defaultPath());
    // Extra device paths (a pseudo-terminal standing for the device) from the settings, or else
    // from the environment.
    QString extraPorts = settingsFile.load().extraPorts;
    if (extraPorts.trimmed().isEmpty())
        extraPorts = qEnvironmentVariable("QUORVEX_EXTRA_PORTS");

    quorvex::QtSerialDeviceList devices(quorvex::QtSerialDeviceList::parseExtraPorts(extraPorts));
    quorvex::QtSerialPort port;
    quorvex::QtClock clock;
    quorvex::MainWindow window(devices, port, clock, settingsFile);
    window.show();
    return QApplication::exec();
}
