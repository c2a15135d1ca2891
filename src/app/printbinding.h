#pragma once

#include "report/reportrequest.h"

#include <QImage>
#include <QObject>

#include <memory>

class QAction;
class QPushButton;

namespace quorvex {

class Clock;
class DocumentViewer;
class MainWindow;
class MessageSink;
class OpenExam;
class PdfRenderer;
class SaveConfirmationWindow;
class Timer;
struct AppSettings;
struct ExamWindowTexts;
struct MainWindowControls;

// Print mode of the main window: the print panel `sPanel43` with its options, the review at the
// print width between the cover panels, and its OK, which writes the report of the open exam as a
// PDF file in the reports folder, opens it in the desktop's viewer and then gives the user back to
// the registry or the patient data window when the registry opened the exam.
class PrintBinding : public QObject
{
    Q_OBJECT

public:
    static constexpr int kNoticeMs = 10;      // the waiting notice shows before the PDF is made
    static constexpr int kReopenMs = 500;     // the print panel opens after the registry closes
    static constexpr int kNoticeWaitMs = 100; // the notice reaches the screen before composing
    // The waiting notice of the save-confirmation window.
    static constexpr const char* kWaitingText = "Aguarde um momento , gerando PDF";

    PrintBinding(MainWindow& window, const MainWindowControls& controls, AppSettings& settings,
                 QImage& printPicture, Clock& clock, MessageSink& messages);
    ~PrintBinding() override;

    // The PDF writer and the viewer the finished report opens in.
    void attachOutput(PdfRenderer& renderer, DocumentViewer& viewer);
    // The save-confirmation window that shows the waiting notice, and the patient window's texts
    // printed on the page; either may be null (the exam's own texts are printed then).
    void attachWindows(SaveConfirmationWindow* notice, const ExamWindowTexts* texts);

    // Print mode: the print panel is shown and nothing is being composed.
    bool printMode() const { return m_printMode; }
    // `openPrintPanel` ("Imprime laudo").
    void openPrintPanel();
    // The print panel opens 500 ms later.
    void openPrintPanelLater();
    // `cancelPrintPanel` ("Cancelar").
    void cancelPrintPanel();
    // OK: the report of the open exam with the panel's options.
    void printReport();

    // What OK composes now: the open exam, the window texts, the measurement, the options, the
    // review position, the colours and the logo.
    ReportRequest reportRequest() const;

Q_SIGNALS:
    // Print mode is about to start: whatever else uses the drawing area gives it up.
    void opening();
    // The main window is laid out again (after print mode).
    void layoutDue();

private:
    void leavePrintMode();
    void returnToPreviousWindow();
    void refreshPreview();
    QPushButton* button(const char* name) const;
    QAction* action(const char* name) const;

    MainWindow& m_window;
    const MainWindowControls& m_controls;
    AppSettings& m_settings;
    OpenExam& m_exam;
    QImage& m_printPicture;
    Clock& m_clock;
    MessageSink& m_messages;
    PdfRenderer* m_renderer = nullptr;
    DocumentViewer* m_viewer = nullptr;
    SaveConfirmationWindow* m_notice = nullptr;
    const ExamWindowTexts* m_texts = nullptr;
    std::unique_ptr<Timer> m_tmpPDF;
    std::unique_ptr<Timer> m_tmpImpressao;
    bool m_printMode = false;
    bool m_composing = false;
};

} // namespace quorvex
