/*
 * Runs gtest against the program's own Application object, started headless in main, to check how
 * the application is set up: its caption name, toolkit translations, that the colour dialog leaves
 * no toolkit configuration file, that SIGXFSZ is ignored, and how exceptions escaping event
 * handlers are reported. Failures are produced by FailingButton, whose mouse press runs a given
 * function. The error sink is swapped for a fake, either through CaughtErrors or by hand, and is
 * restored to null afterwards.
 */
#include "app/application.h"
#include "app/mainwindow.h"
#include "fakes/fakeclock.h"
#include "fakes/fakemessagesink.h"
#include "fakes/fakeserialdevicelist.h"
#include "fakes/fakeserialport.h"

#include <QAction>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFile>
#include <QMouseEvent>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <stdexcept>

namespace quorvex {
namespace {

Application& application()
{
    // Valid only because main constructs a quorvex::Application before any test runs.
    return *static_cast<Application*>(QCoreApplication::instance());
}

// Error boxes go to a fake for the test's duration.
struct CaughtErrors
{
    // Installs the fake on construction and removes it on destruction; copying is deleted so the
    // sink is never removed twice.
    CaughtErrors() { application().setErrorSink(&sink); }
    ~CaughtErrors() { application().setErrorSink(nullptr); }
    CaughtErrors(const CaughtErrors&) = delete;
    CaughtErrors& operator=(const CaughtErrors&) = delete;
    FakeMessageSink sink;
};

// A control whose click handler fails.
class FailingButton : public QWidget
{
public:
    // Given a nonzero size so that QTest::mouseClick, which aims at the widget's centre, lands on
    // it.
    explicit FailingButton(std::function<void()> fail) : m_fail(std::move(fail)) { resize(40, 20); }

protected:
    void mousePressEvent(QMouseEvent*) override { m_fail(); }

private:
    std::function<void()> m_fail;
};

TEST(Application, WindowCaptionsCarryNoApplicationName)
{
    // The toolkit appends a display name, when one is set, to every window's caption.
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("Quorvex"));
    EXPECT_EQ(Application::title(), QStringLiteral("Quorvex V 1.00"));
}

TEST(Application, ToolkitDialogsSpeakBrazilianPortuguese)
{
    // The dialog texts below come from the toolkit's own translation files, so the test stops here
    // if they were not loaded.
    ASSERT_TRUE(application().toolkitTranslated()) << "the toolkit's translations (qt6-translations-l10n)";
    EXPECT_EQ(QLocale().name(), QStringLiteral("pt_BR"));
    QColorDialog dialog;
    // Forcing the non-native dialog makes its title and buttons the toolkit's own translated
    // strings.
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Selecionar cor"));
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancelar"));
}

TEST(Application, TheColourDialogWritesNoConfigurationOfItsOwn)
{
    // With test mode on, this resolves to a test location rather than the user's real
    // configuration; it is removed first so any file found afterwards must come from this test.
    const QString toolkitFile = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                                QStringLiteral("/QtProject.conf");
    QFile::remove(toolkitFile);
    QTemporaryDir dir;
    const QString settings = dir.filePath(QStringLiteral("Quorvex.INI"));
    {
        FakeSerialDeviceList devices;
        FakeSerialPort port;
        FakeClock clock;
        FakeMessageSink messages;
        MainWindow window(devices, port, clock, SettingsFile(settings), messages);
        // Queued with zero delay, this runs inside the modal colour dialog's event loop once
        // trigger() opens it. It sets a custom colour as well as the choice, then accepts.
        QTimer::singleShot(0, [] {
            auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            QColorDialog::setCustomColor(3, Qt::red);
            dialog->setCurrentColor(QColor(255, 0, 0));
            dialog->accept();
        });
        window.findChild<QAction*>(QStringLiteral("CordaGrade1"))->trigger();
        // Closing the window is what writes its settings into the INI file read below.
        window.close();
    }
    EXPECT_FALSE(QFile::exists(toolkitFile));
    // QColor(255, 0, 0) is stored with red in the low byte, so the grid colour reads back as 255.
    EXPECT_EQ(QSettings(settings, QSettings::IniFormat).value(QStringLiteral("Form/Grade")).toInt(), 255);
}

struct FailureCase
{
    const char* name;
    void (*fail)();
    const char* shown;
};

class EscapedException : public ::testing::TestWithParam<FailureCase>
{};

TEST_P(EscapedException, IsShownInTheErrorBoxAndTheProgramGoesOn)
{
    CaughtErrors errors;
    FailingButton button(GetParam().fail);
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    // A std::exception shows its what() text; any other thrown value shows a fixed generic
    // message.
    EXPECT_EQ(errors.sink.shown, QStringList{QString::fromUtf8(GetParam().shown)});

    // The event loop goes on after a timer's handler fails.
    QEventLoop loop;
    // The same failure thrown from a timer must also be caught; the 20 ms quit gives the
    // zero-delay timer time to fire.
    QTimer::singleShot(0, GetParam().fail);
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(errors.sink.shown.size(), 2);
    QTest::mouseClick(&button, Qt::LeftButton);
    // A third box after both failures shows the application still handles input normally.
    EXPECT_EQ(errors.sink.shown.size(), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, EscapedException,
    ::testing::Values(FailureCase{"standard", [] { throw std::runtime_error("Falha na leitura do arquivo"); },
                                  "Falha na leitura do arquivo"},
                      FailureCase{"other", [] { throw 42; }, "Erro inesperado."}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// Shows each error box by sending one more failing click.
class ReenteringSink : public MessageSink
{
public:
    void show(const QString& text) override
    {
        shown << text;
        // Throws again from inside the sink while the first box is still being shown.
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Always declines, so no confirmation in these tests goes ahead.
    bool confirm(const QString&, const QString&) override { return false; }

    QWidget* button = nullptr;
    QStringList shown;
};

TEST(Application, AFailureWhileTheErrorBoxIsOpenGivesNoSecondBox)
{
    ReenteringSink sink;
    application().setErrorSink(&sink);
    FailingButton button([] { throw std::runtime_error("Falha"); });
    sink.button = &button;
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    application().setErrorSink(nullptr);
    // Only the first failure reaches the sink; the one raised while its box was open is not shown.
    EXPECT_EQ(sink.shown, QStringList{QStringLiteral("Falha")});
}

// A save that passes the file-size limit fails with its reason, which the user is told, instead of
// the system ending the program without a word.
TEST(Application, LetsAWriteBeyondTheFileSizeLimitFailRatherThanEndTheProgram)
{
    struct sigaction action
    {};
    // A null new action only reads the current disposition. Ignoring SIGXFSZ makes an oversized
    // write return an error instead of the default action, which ends the process.
    ASSERT_EQ(::sigaction(SIGXFSZ, nullptr, &action), 0);
    EXPECT_EQ(action.sa_handler, SIG_IGN);
}

} // namespace
} // namespace quorvex

// The program's own application object, so that these tests see what the program sets up.
int main(int argc, char** argv)
{
    // Must be set before the application object exists so that no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Sends QStandardPaths to test locations, so these tests never touch the user's real
    // configuration or documents.
    QStandardPaths::setTestModeEnabled(true);
    quorvex::Application app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
