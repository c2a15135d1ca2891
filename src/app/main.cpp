#include "app/application.h"
#include "app/mainwindow.h"
#include "app/programdatabase.h"
#include "app/programwindows.h"
#include "app/settings/appsettings.h"
#include "app/startupprobe.h"
#include "platform/dcmtk/dcmtkdicomnetwork.h"
#include "platform/qt/desktopdocumentviewer.h"
#include "platform/qt/dialogfilechooser.h"
#include "platform/qt/messageboxsink.h"
#include "platform/qt/qtclock.h"
#include "platform/qt/qtpdfrenderer.h"
#include "platform/qt/qtserialdevicelist.h"
#include "platform/qt/qtserialport.h"
#include "storage/datamodule.h"
#include "users/windows/loginwindow.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <memory>

int main(int argc, char* argv[])
{
    quorvex::Application app(argc, argv);

    // `quorvex FILE.crv`: an exam file to open (a double click on it on the desktop).
    QCommandLineParser arguments;
    arguments.setApplicationDescription(QStringLiteral("Eletrocardiograma de repouso de 12 derivações."));
    arguments.addHelpOption();
    arguments.addPositionalArgument(QStringLiteral("exame"),
                                    QStringLiteral("Arquivo de exame (.crv) a abrir para visualização."),
                                    QStringLiteral("[exame.crv]"));
    arguments.process(app);

    const quorvex::SettingsFile settingsFile = quorvex::SettingsFile::forRunningProgram();
    // Extra device paths (a pseudo-terminal standing for the device) from the settings, or else
    // from the environment.
    QString extraPorts = settingsFile.load().extraPorts;
    if (extraPorts.trimmed().isEmpty())
        extraPorts = qEnvironmentVariable("QUORVEX_EXTRA_PORTS");

    quorvex::QtSerialDeviceList devices(quorvex::QtSerialDeviceList::parseExtraPorts(extraPorts));
    quorvex::QtSerialPort port;
    quorvex::QtClock clock;
    quorvex::MessageBoxSink messages(quorvex::Application::title());
    // The long-lived windows, the main window first.
    quorvex::MainWindow window(devices, port, clock, settingsFile, messages);
    messages.setParent(&window);
    // Reports are written with the toolkit's PDF writer and open in the desktop's viewer.
    quorvex::QtPdfRenderer pdf;
    quorvex::DesktopDocumentViewer viewer;
    quorvex::DialogFileChooser files(&window);
    window.attachDocumentServices(pdf, viewer, files);
    // The hospital's PACS and worklist server, for the connection test of their settings.
    window.attachDicomNetwork(std::make_shared<quorvex::DcmtkDicomNetwork>());
    // The database, opened once for the whole run (the embedded one is made on the first start).
    quorvex::ProgramWindows windows(
        window,
        quorvex::openProgramDatabase(
            quorvex::SettingsFile::pathFor(
                QCoreApplication::applicationDirPath(),
                QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName()),
            messages),
        &files);

    // Start-up measurement only: report the first paints and leave.
    std::unique_ptr<quorvex::StartupProbe> probe;
    if (qEnvironmentVariableIsSet("QUORVEX_STARTUP_PROBE")) {
        probe = std::make_unique<quorvex::StartupProbe>();
        probe->watch(window.clientArea(), "main-window-painted", false);
        probe->watch(&windows.login(), "login-painted", true);
    }

    window.show();
    if (const QStringList files = arguments.positionalArguments(); !files.isEmpty())
        windows.openExamFileAtStart(files.front());
    return quorvex::Application::exec();
}
