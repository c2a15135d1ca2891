#pragma once

#include "acquisition/acquisitionsession.h"
#include "app/core/examnavigation.h"
#include "app/core/openexam.h"
#include "app/mainwindowcontrols.h"
#include "app/settings/appsettings.h"
#include "app/windowsequencer.h"
#include "display/review.h"
#include "display/tracerenderer.h"
#include "measurement/measurementsession.h"
#include "users/sessionstate.h"

#include <QImage>
#include <QMainWindow>
#include <QPointer>

#include <array>
#include <memory>

namespace quorvex {

class Clock;
class DicomNetwork;
class DicomNetworkRunner;
class MeasuredValuesWindow;
class MeasurementBinding;
class DocumentViewer;
class FileChooser;
class MeasurementOverlay;
class MessageSink;
class PdfRenderer;
class PrintBinding;
class SaveConfirmationWindow;
class SerialDeviceList;
class SerialPort;
class Timer;
struct ExamWindowTexts;

// The main window `TForm1`: it assembles the acquisition session, the open exam, the live picture
// with its renderer and review, the measurement session, the window sequence and the controls,
// and wires them together; it keeps the menus and writes the settings back when it closes.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // Size of the live picture the traces are drawn on.
    static constexpr int kLiveWidth = 1500;
    static constexpr int kLiveHeight = 1000;
    // Size of the measurement and print pictures.
    static constexpr int kWideWidth = 3000;
    static constexpr int kWideHeight = 1000;

    MainWindow(SerialDeviceList& devices, SerialPort& port, Clock& clock, SettingsFile settingsFile,
               MessageSink& messages, QWidget* parent = nullptr);
    ~MainWindow() override;

    AcquisitionSession& session() { return m_session; }
    const LeadSamples& samples() const { return m_session.samples(); }
    const FrameDecoder& decoder() const { return m_session.decoder(); }
    OpenExam& openExam() { return m_exam; }
    // Where the program's messages and questions go.
    MessageSink& messages() { return m_messages; }
    ExamData& exam() { return m_exam.data(); }
    MeasurementSession& measurement() { return m_measurement; }
    WindowSequencer& sequencer() { return m_sequencer; }
    const TraceRenderer& renderer() const { return m_renderer; }
    const TraceLayout& traceLayout() const { return m_renderer.layout(); }
    const QImage& livePicture() const { return m_live; }
    const AppSettings& settings() const { return m_settings; }
    // Where the settings are written back (the exam counter also after an exam file is saved).
    const SettingsFile& settingsFile() const { return m_settingsFile; }
    Clock& clock() { return m_clock; }
    const QString& logoPath() const { return m_logoPath; }
    QDate today() const { return m_exam.today(); }
    // The drawing area: the live picture is painted on it and the lead labels are dropped on it.
    QWidget* clientArea() const;
    // The delayed repaint of the window is waiting.
    bool repaintPending() const { return m_sequencer.repaintPending(); }

    // The user who records (the logged-in user's name, kept in `Edit2`).
    void setCollectorName(const QString& name);
    // `SessionState.loggedIn`: a user is logged in (the print panel then gives the user back to
    // the registry or the patient data window).
    void setLoggedIn(bool loggedIn) { m_loginState.loggedIn = loggedIn; }
    bool loggedIn() const { return m_loginState.loggedIn; }

    // Where reports and exports go: the PDF writer, the desktop's viewer, the file dialogs.
    void attachDocumentServices(PdfRenderer& renderer, DocumentViewer& viewer, FileChooser& files);
    // The hospital's DICOM network, which "Testar conexão" of "PACS e lista de trabalho" asks on a
    // worker thread; without it the window cannot test.
    void attachDicomNetwork(std::shared_ptr<DicomNetwork> network);
    // "PACS e lista de trabalho" (menu Configurações): the hospital's servers, for the levels
    // that may change them (mayEditHospitalServers); nothing for the others.
    void openHospitalServers();
    // The save-confirmation window and the patient window's texts, while the program's windows
    // exist (null detaches them).
    void attachProgramWindows(SaveConfirmationWindow* notice, const ExamWindowTexts* texts);

    // Print mode: the print panel is shown.
    bool printMode() const;
    // `openPrintPanel` ("Imprime laudo"): print mode at once.
    void openPrintPanel();
    // The registry's "Impressão", once it has restored the selected exam and before it closes:
    // after printing or cancelling the registry opens again; the print panel opens 500 ms later.
    void printFromRegistry();
    PrintBinding& printing() { return *m_print; }
    // "Exportar exame": the open exam in a standard format, the format and file chosen in the
    // save dialog; the outcome is told through the program's messages.
    void exportOpenExam();

    // Who is logged in (nobody, at level Medico, at start).
    SessionState& loginState() { return m_loginState; }
    // Where the open exam goes next, as the patient registry set it.
    ExamNavigation& navigation() { return m_navigation; }
    // Captions of the menu items `NUsuario` (who is logged in) and `NPaciente` (the patient).
    void setUserMenuCaption(const QString& caption);
    void setPatientMenuCaption(const QString& caption);
    // The registration window's mandatory-field switches, kept in the settings at the end.
    void setMandatoryFields(const std::array<bool, 4>& mandatory);
    // The measured-values window (TForm5): "Tabela" shows it, the results appear in it, and its
    // position is written to the settings at close.
    void attachTableWindow(MeasuredValuesWindow& window);
    // After a stored exam was restored: the measurement step from its points, the amplitude table
    // from its samples, the result panels, the review and the strip.
    void afterExamRestored();
    const QImage& measurementPicture() const { return m_measurementPicture; }
    const QImage& printPicture() const { return m_printPicture; }

    // The review redraw from the position of `sScrollBar1`.
    void sScrollBar1Change();
    // The last-eight-seconds strip.
    void Last8SecClick();
    // Another exam is open (a new one, or one read from a file): the traces are laid out and
    // drawn again, the review at the end of its recording.
    void showExam();

Q_SIGNALS:
    // Shut-down: pending edits of the user and exam tables are posted and both are closed.
    void tablesClosing();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void wireSession();
    void wireControls();

    // On a resize: layout, label positions, static grid, review and strip.
    void formResize();
    void drawLive();
    void startLiveSweep();
    // Showing a recording: the review at its end and the strip.
    void showRecording();
    void applyBar(const ReviewBar& bar);
    void loadLogo();
    void setRhythmLead(int lead);
    void leadClicked(int lead);
    void leadDropped(int lead);
    enum class ColourSetting
    {
        Grid,
        Trace,
        PrintGrid
    };
    void chooseColour(ColourSetting which);
    bool printPanelShown() const;
    void Button7Click();
    void measurementLeft(bool redrawReview);

    SessionState m_loginState;
    ExamNavigation m_navigation;
    QAction* m_nUsuario = nullptr;
    QAction* m_nPaciente = nullptr;
    QAction* m_hospitalServers = nullptr;
    // Runs the connection tests; it outlives the settings window, so closing that window never
    // waits for a server.
    std::unique_ptr<DicomNetworkRunner> m_dicomRunner;
    SerialDeviceList& m_devices;
    Clock& m_clock;
    SettingsFile m_settingsFile;
    AppSettings m_settings;
    MessageSink& m_messages;
    OpenExam m_exam;
    AcquisitionSession m_session;
    QString m_logoPath;

    // The off-screen pictures: live traces and grid, the measurement marks, the print preview.
    QImage m_live;
    QImage m_measurementPicture;
    QImage m_printPicture;
    TraceRenderer m_renderer;
    Review m_review;
    MeasurementSession m_measurement;
    WindowSequencer m_sequencer;

    MainWindowControls m_controls;
    MeasurementOverlay* m_overlay = nullptr;
    MeasurementBinding* m_measurementBinding = nullptr;
    QPointer<MeasuredValuesWindow> m_tableWindow;
    PrintBinding* m_print = nullptr;
    FileChooser* m_files = nullptr;

    // A one-shot timer of 1 ms that nothing enables (kept with its object name).
    std::unique_ptr<Timer> m_timer2;
};

} // namespace quorvex
