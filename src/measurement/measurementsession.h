#pragma once

#include "capture/leadset.h"
#include "measurement/measurementsteps.h"

#include <QObject>
#include <QPoint>
#include <QString>

namespace quorvex {

class LeadSamples;
struct MeasurementSet;

// A mark to draw on the measurement picture, in picture coordinates.
struct MeasurementMark
{
    MarkShape shape = MarkShape::P;
    QString label;
    QPoint at;
};

// The guided cursor of measurement mode, without the window: the page, the next step of each
// page, the lead the cursor follows, the cursor point and the prompt. Mouse moves and clicks come
// in from the drawing area; each click stores its point in the measurement set, runs what that
// step computes and announces the mark to draw and the next prompt.
class MeasurementSession : public QObject
{
    Q_OBJECT

public:
    // The marking band in client coordinates: below the prompt, and above 600 on the picture.
    static constexpr int kBandTop = 50;
    static constexpr int kBandBottom = 600;

    MeasurementSession(MeasurementSet& set, const LeadSamples& samples);

    bool isOn() const { return m_on; }
    // Entering keeps the steps, so a measurement can be resumed; leaving keeps them too.
    void setOn(bool on);
    MeasurementPage page() const { return m_page; }
    // A page or ST lead chosen (`ComboBox1Change`): another ST lead starts the ST page again.
    void choose(MeasurementPage page, Lead stLead);
    // The lead of the ST page (the rhythm lead while the mode is on).
    Lead stLead() const { return m_stLead; }

    // The next mark of each page: 0..11 on the interval page, 0..2 on the ST page.
    int intervalStep() const { return m_intervalStep; }
    int stStep() const { return m_stStep; }
    // The lead the horizontal cursor line follows when the free cursor is off.
    Lead snapLead() const { return m_snapLead; }
    // `CheckBox3` ("Cursor livre"), checked at start.
    void setFreeCursor(bool free) { m_freeCursor = free; }
    // Clicks count only while the open exam may be edited.
    void setEditable(bool editable) { m_editable = editable; }

    QPoint cursor() const { return m_cursor; }
    const QString& prompt() const { return m_prompt; }
    bool crosshairShown() const { return m_crosshairShown; }
    // The crosshair was wiped (the pointer left the window).
    void crosshairRemoved() { m_crosshairShown = false; }

    // The mouse over the drawing area at a client point, the picture scrolled by `scroll`.
    void mouseMove(QPoint client, QPoint scroll);
    // A click at the last mouse position.
    void click();
    // Acquisition went off, or the link was lost: the interval page starts again.
    void resetIntervalStep() { m_intervalStep = 0; }
    // The clinical data of the exam were reset: the ST page starts again.
    void resetStStep() { m_stStep = 0; }

Q_SIGNALS:
    void promptChanged(const QString& prompt);
    // The crosshair point in picture coordinates.
    void cursorMoved(QPoint point);
    void markPlaced(const quorvex::MeasurementMark& mark);

private:
    bool inBand(QPoint client, QPoint scroll) const;
    int cursorY(QPoint client, QPoint scroll) const;
    void clickInterval();
    void clickSt();
    void showIntervalPrompt();
    void showStPrompt(bool afterChoice);
    void setPrompt(const QString& prompt);
    void mark(MarkShape shape, const char* label, QPoint at);

    MeasurementSet& m_set;
    const LeadSamples& m_samples;
    bool m_on = false;
    MeasurementPage m_page = MeasurementPage::Intervals;
    int m_intervalStep = 0;
    int m_stStep = 0;
    Lead m_snapLead = Lead::D1;
    Lead m_stLead = Lead::D2;
    Lead m_previousStLead = Lead::D2;
    bool m_freeCursor = true;
    bool m_editable = true;
    // The prompt shows the ST page's prompt.
    bool m_stPrompt = false;
    bool m_crosshairShown = false;
    QPoint m_cursor;
    QPoint m_lastClient;
    QPoint m_lastScroll;
    QString m_prompt;
};

} // namespace quorvex
