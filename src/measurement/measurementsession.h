#pragma once

#include "capture/leadset.h"
#include "measurement/measurementsteps.h"

#include <QObject>
#include <QPoint>
#include <QSize>
#include <QString>

#include <vector>

namespace quorvex {

class LeadSamples;
struct AutomaticMarks;
struct MeasurementSet;

// A mark to draw in red on the measurement picture, around a point in picture coordinates.
struct MeasurementMark
{
    MarkShape shape = MarkShape::P;
    QString label;
    QPoint at;

    bool operator==(const MeasurementMark&) const = default;
};

// What the measurement picture is built from: the grid, the page's traces and the time labels.
struct PictureBuild
{
    MeasurementPage page = MeasurementPage::Intervals;
    // The lead of the ST page.
    Lead stLead = Lead::D2;
    // The full rebuild of undo and of a page or lead change: every column of the picture, and the
    // time labels on both pages. The first build (entering, restart) draws the first eight seconds,
    // labels only the interval page and sets the scroll range.
    bool full = false;

    int columns() const { return full ? kPictureWidth : kEightSecondColumns; }
    bool timeLabels() const { return full || page == MeasurementPage::Intervals; }
    bool operator==(const PictureBuild&) const = default;
};

// The guided cursor of measurement mode, without the window: the mode, the page, the next step of
// each page, the lead the cursor follows, the cursor point and the prompt. The window hands it the
// mouse and the buttons; it stores each click in the measurement set, runs what that step computes
// and announces what to draw and what to show.
class MeasurementSession : public QObject
{
    Q_OBJECT

public:
    // The marking band in client coordinates: below the prompt, and above 600 on the picture.
    static constexpr int kBandTop = 50;
    static constexpr int kBandBottom = 600;

    MeasurementSession(MeasurementSet& set, const LeadSamples& samples);

    bool isOn() const { return m_on; }
    // Entering the mode with the lead of the lead list as the ST lead: the picture is built, the
    // interval marks already placed are drawn again. The steps are kept, so that a measurement can
    // be resumed.
    void enter(Lead listLead);
    // Leaving keeps the steps and the points too.
    void leave() { m_on = false; }

    MeasurementPage page() const { return m_page; }
    // A page or an ST lead chosen (the page tabs, the ST lead's buttons and the engineering panel's
    // lead list): another ST lead starts the ST page again.
    // In the mode the prompt follows the page and the picture is rebuilt with the page's marks.
    void choose(MeasurementPage page, Lead stLead);
    // The lead of the ST page (the rhythm lead while the mode is on).
    Lead stLead() const { return m_stLead; }

    // The undo button ("Desfazer  medição"): one step back on the current page; no point or result changes,
    // the next click at that step overwrites them.
    void undo();
    // The restart button ("Reiniciar medições "): the current page starts again; the interval
    // page also clears every point.
    void restart();

    // The next mark of each page: 0..11 on the interval page, 0..2 on the ST page.
    int intervalStep() const { return m_intervalStep; }
    int stStep() const { return m_stStep; }
    // The lead the horizontal cursor line follows when the free cursor is off.
    Lead snapLead() const { return m_snapLead; }
    // The free cursor ("Cursor livre"), checked at start.
    void setFreeCursor(bool free) { m_freeCursor = free; }
    bool freeCursor() const { return m_freeCursor; }
    // Clicks count only while the open exam may be edited.
    void setEditable(bool editable) { m_editable = editable; }
    // The client size the picture is shown in; keys keep the crosshair inside it.
    void setViewSize(QSize size) { m_viewSize = size; }

    QPoint cursor() const { return m_cursor; }
    const QString& prompt() const { return m_prompt; }
    bool crosshairShown() const { return m_crosshairShown; }
    // The crosshair is wiped (the pointer left the window or went over a control): true when it
    // was shown.
    bool removeCrosshair();

    // The mouse over the drawing area at a client point, the picture scrolled by `scroll`.
    void mouseMove(QPoint client, QPoint scroll);
    // A click at the last mouse position.
    void click();
    // The keys: the crosshair one sample across, or one unit up or down with the free cursor, as
    // a mouse move by that much would put it.
    void nudge(int dx, int dy);

    // Acquisition went off, or the link was lost: the interval page starts again.
    void resetIntervalStep() { m_intervalStep = 0; }
    // The results or the clinical data of the exam were cleared: the ST page starts again.
    void resetStStep() { m_stStep = 0; }
    // A stored exam was restored: the interval page goes on after the last point it holds, or is
    // finished for an exam opened only to be viewed.
    void restoreIntervalStep(bool viewOnly);

    // No mark is placed on either page.
    bool nothingPlaced() const { return m_intervalStep == 0 && m_stStep == 0; }
    // An automatic measurement: both pages start again and take the points as clicks at them would,
    // each from its first step to its last, so that every point, result and text is what those
    // clicks give; the picture of the page shown is built again with the marks its clicks draw.
    // Only in the mode and while the exam may be edited; false when nothing was placed.
    bool placeAutomatically(const AutomaticMarks& marks);

Q_SIGNALS:
    void promptChanged(const QString& prompt);
    // The crosshair point in picture coordinates.
    void cursorMoved(QPoint point);
    // A click drew a mark on the picture; it is shown at the next mouse move.
    void markPlaced(const quorvex::MeasurementMark& mark);
    // The picture is built afresh with these marks, then shown.
    void pictureRebuilt(const quorvex::PictureBuild& build,
                        const std::vector<quorvex::MeasurementMark>& marks);
    // A click wrote results.
    void resultsChanged(quorvex::ResultGroups groups);
    // A page started again; the interval page's restart cleared its results and every point, the
    // ST page's its ST texts.
    void restarted(quorvex::MeasurementPage page);
    void crosshairRemoved();

private:
    bool inBand(QPoint client, QPoint scroll) const;
    int cursorY(QPoint client, QPoint scroll) const;
    void clickInterval();
    void clickSt();
    // A mark drawn and results written by a click: announced, or kept while an automatic
    // measurement places its points.
    void announce(const MeasurementMark& mark);
    void announce(ResultGroups groups);
    void showIntervalPrompt();
    void showStPrompt(bool afterChoice);
    void setPrompt(const char* prompt);
    void setPrompt(const QString& prompt);
    void snapForStep();
    // The marks of the interval steps before `steps`, from the stored points.
    std::vector<MeasurementMark> intervalMarks(int steps) const;
    void rebuild(bool full, std::vector<MeasurementMark> marks);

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
    QSize m_viewSize;
    QString m_prompt;
    // While an automatic measurement places its points: where the marks go, and the results written.
    std::vector<MeasurementMark>* m_keptMarks = nullptr;
    ResultGroups m_keptResults;
};

} // namespace quorvex
