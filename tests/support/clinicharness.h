#pragma once

// The whole program in one test process, built as main() builds it, and the steps a user takes
// through its windows (found by object name). Shared by the clinic-day test and the digest test;
// a change to how the program is put together is made here once.
#include "app/mainwindow.h"
#include "app/programwindows.h"
#include "fakes/fakedocumentviewer.h"
#include "fakes/fakefilechooser.h"
#include "fakes/fakemessagesink.h"
#include "platform/databasesettings.h"
#include "platform/pdfrenderer.h"
#include "platform/qt/qtclock.h"

#include <QDateTime>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace quorvex {
class SerialDeviceList;
class SerialPort;
} // namespace quorvex

namespace quorvex::testing {

inline constexpr int kWindowWaitMs = 20000;

// The real clock's timers and waits at a time that does not move: what the program dates (exam
// numbers, collection and report dates, the printing date, modification stamps) is the same on
// every run.
class FixedClock : public QtClock
{
public:
    explicit FixedClock(const QDateTime& at) : m_at(at) {}
    QDateTime now() const override { return m_at; }

private:
    QDateTime m_at;
};

// What a clinic is built with besides its folder: the database (an SQLite file "Quorvex.db" in the
// folder when none is given), the clock (the real one when none) and the PDF writer (a fake that
// paints a picture when none). The settings file is "Quorvex.INI" in the folder; `prepareSettings`
// writes into it before the program reads it.
struct ClinicSetup
{
    std::optional<DatabaseSettings> database;
    std::unique_ptr<Clock> clock;
    std::unique_ptr<PdfRenderer> pdf;
};

// The program as main() puts it together, over a database of its own, with fakes for the message
// boxes, the file dialogs and the document viewer. The exam store and the registry take their
// dates from the clinic's clock.
struct Clinic
{
    Clinic(const QString& folder, std::unique_ptr<SerialDeviceList> devices, std::unique_ptr<SerialPort> port,
           ClinicSetup setup = {});
    ~Clinic();

    template <typename T = QWidget>
    T* main(const char* name) const
    {
        return window->findChild<T*>(QString::fromLatin1(name));
    }

    std::unique_ptr<SerialDeviceList> devices;
    std::unique_ptr<SerialPort> port;
    std::unique_ptr<Clock> clock;
    std::unique_ptr<PdfRenderer> pdf;
    FakeMessageSink messages;
    FakeDocumentViewer viewer;
    FakeFileChooser files;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<ProgramWindows> windows;
};

// The child `name` of `w`; a test failure when there is none.
template <typename T = QWidget>
T* in(QWidget* w, const char* name)
{
    T* found = w->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// A mouse click on the push button `name`.
void click(QWidget* w, const char* name);
// `text` typed into the line edit `name`, over what it held.
void type(QWidget* w, const char* name, const QString& text);

// The modal window `name`, once it is the active one, handled by `act`; `trigger` (a click) opens
// it, or the window sequence does on its own. False when it did not open in time, or a failure
// happened; a window that stays open after `act` is a failure and is closed.
bool handle(const char* name, const std::function<void(QWidget*)>& act,
            const std::function<void()>& trigger = {});

// "Incluir Usuário" of the registry's users tab: a user of the profile registered.
void registerUser(QWidget* registry, const FakeMessageSink& messages, const QString& profile,
                  const QString& name, const QString& login, const QString& password);

// Measurement mode on the exam shown: the eleven interval marks of one beat at fixed samples, the
// ST page's baseline and J point, then measurement mode left.
void measureOneBeat(Clinic& c);

} // namespace quorvex::testing
