#pragma once

#include "capture/leadset.h"
#include "measurement/measurementsteps.h"

#include <QObject>
#include <QPointer>

class QMainWindow;

namespace quorvex {

class CapturePipeline;
class LeadSamples;
class MeasuredValuesWindow;
class MeasurementOverlay;
class MeasurementSession;
class MessageSink;
class OpenExam;
struct MainWindowControls;
struct PictureBuild;

// Wires measurement mode's controls to the measurement session: "Medições" and "Voltar para ECG"
// (the mode and the controls it shows and hides), the pages and the ST lead, restart, undo, the
// free cursor, the scroll bars and lead tags, the prompt, the result panels of the main window and
// of the measured-values window, "Tabela", and the removal of the crosshair when the pointer goes
// over a control or out of the window. It keeps no rule of its own.
class MeasurementBinding : public QObject
{
    Q_OBJECT

public:
    MeasurementBinding(MeasurementSession& session, MeasurementOverlay& overlay, OpenExam& exam,
                       CapturePipeline& capture, MessageSink& messages, QMainWindow& window,
                       const MainWindowControls& controls);

    // The measured-values window, shown by "Tabela" and kept up to date with every result.
    void setTableWindow(MeasuredValuesWindow* window);

    // "Medições" (the button and the menu entry) and "Voltar para ECG": enters the mode, or
    // leaves it.
    void toggle();
    // Leaving: the controls of the review come back; `left` tells whether the review is drawn.
    void leave(bool redrawReview);
    // The window was resized while the mode is on: the vertical range follows the client height,
    // the crosshair goes.
    void resized(int clientHeight, int traceWidth, int plotHeight);
    // The status tick: once the pointer has left the window, the crosshair goes.
    void removeCrosshairIfOutside();
    // Every result panel of the main window and of the measured-values window shows the open
    // exam's measured values.
    void showResults();

Q_SIGNALS:
    // The mode is on: the rhythm lead is the ST lead of the session, the review stops.
    void entered(quorvex::Lead rhythmLead);
    // The mode is off; the review is drawn again when asked.
    void left(bool redrawReview);
    // The ST page's lead became the rhythm lead.
    void rhythmLeadChosen(quorvex::Lead lead);
    // "Laudo Paciente" in the mode: the mode is left, the patient window is due on its report page.
    void reportWindowRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void enter();
    // "Medição automática" (`asked`) or entering an exam not measured yet: the marks of both pages
    // placed from the delineation, or why they cannot be.
    void measureAutomatically(bool asked);
    // A page, an ST lead button or the engineering panel's lead list was chosen: the page and, on
    // the ST page, the lead of the checked radio button.
    void pageOrLeadChanged();
    void scrolled();
    void clicked();
    void pictureRebuilt(const PictureBuild& build);
    void applyControls(bool entering);

    MeasurementSession& m_session;
    MeasurementOverlay& m_overlay;
    OpenExam& m_exam;
    // The recording is decoded again on entering the mode; the rest only reads it.
    CapturePipeline& m_capture;
    const LeadSamples& m_samples;
    MessageSink& m_messages;
    QMainWindow& m_window;
    const MainWindowControls& m_controls;
    QPointer<MeasuredValuesWindow> m_table;
};

} // namespace quorvex
