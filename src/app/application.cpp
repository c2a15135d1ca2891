#include "app/application.h"

#include "platform/qt/messageboxsink.h"
#include "platform/safefilewrite.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QSettings>

#include <exception>

namespace quorvex {

namespace {

// Folder given to the toolkit for its own settings: a device, never a folder, so nothing can be
// created under it and what the toolkit keeps (custom colours, a file dialog's recent folders)
// lasts for the session only.
const char* kNoToolkitSettings = "/dev/null";

} // namespace

QString Application::title()
{
    return QStringLiteral("Quorvex V 1.00");
}

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv), m_messageBoxes(std::make_unique<MessageBoxSink>(title()))
{
    m_errors = m_messageBoxes.get();
    // A save that passes the file-size limit fails with its reason, shown to the user, rather than
    // ending the program.
    ignoreFileSizeSignal();
    // Folders go by the plain name. No display name is set: the toolkit would append it to
    // every window's caption.
    setApplicationName(QStringLiteral("Quorvex"));

    const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    QLocale::setDefault(brazil);
    m_translated = m_toolkitTexts.load(brazil, QStringLiteral("qtbase"), QStringLiteral("_"),
                                       QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (m_translated)
        installTranslator(&m_toolkitTexts);

    // The program's configuration lives in its settings file only.
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        for (QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope})
            QSettings::setPath(format, scope, QString::fromLatin1(kNoToolkitSettings));
    }
}

Application::~Application() = default;

void Application::setErrorSink(MessageSink* sink)
{
    m_errors = sink ? sink : m_messageBoxes.get();
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        showException(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        showException(QStringLiteral("Erro inesperado."));
    }
    // Handled: by the error box.
    return true;
}

void Application::showException(const QString& text)
{
    // One box at a time: a handler that throws again while the box is open (a paint, say) would
    // otherwise pile up boxes without end.
    if (m_showingException)
        return;
    m_showingException = true;
    try {
        m_errors->showError(text);
    } catch (...) {
    }
    m_showingException = false;
}

} // namespace quorvex
