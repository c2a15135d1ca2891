#pragma once

#include <QObject>

#include <array>
#include <memory>

class QWidget;

namespace quorvex {

class Clock;
class Timer;

// The window sequence of the program: the main window's one-shot timers that open the next window
// (the login window, the patient registry, the patient data window) or close the main window, and
// the repaint timer, which repaints the main window after another window shows or closes. Whoever holds the
// long-lived windows listens to the signals and opens them.
class WindowSequencer : public QObject
{
    Q_OBJECT

public:
    static constexpr int kLoginMs = 1000;
    static constexpr int kCloseMs = 1000;
    static constexpr int kOpenWindowMs = 100;
    static constexpr int kRepaintMs = 100;

    // The small windows of the main window that start the repaint timer when they are shown and
    // when they are closed: the patient window, About, save confirmation, the table window and the logo.
    static constexpr std::array<const char*, 5> kRepaintingWindows = {"TForm2", "TForm3", "TForm4", "TForm5",
                                                                      "TForm6"};

    // One watch covers those windows, whenever they are created.
    WindowSequencer(Clock& clock, QWidget& mainWindow);
    ~WindowSequencer() override;

    // The main window is built: the login window's timer starts.
    void start();

    // Enabled by the login window and the patient registry to go on with the sequence.
    void enableLoginTimer();
    void enablePatientRegistryTimer();
    void enablePatientWindowTimer();
    void enableCloseTimer();

    void startRepaintTimer();
    bool repaintPending() const;

Q_SIGNALS:
    // The login window is due, modally.
    void loginDue();
    // The patient registry is due, modally.
    void patientRegistryDue();
    // The patient data and report window is due, modally.
    void patientWindowDue();
    // The main window repaints from its current picture.
    void repaintDue();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& m_main;
    std::unique_ptr<Timer> m_tmLogin;
    std::unique_ptr<Timer> m_tmCloseForm1;
    std::unique_ptr<Timer> m_tmpAbrePaciente;
    std::unique_ptr<Timer> m_tmpAbreForm2;
    std::unique_ptr<Timer> m_timer4;
};

} // namespace quorvex
