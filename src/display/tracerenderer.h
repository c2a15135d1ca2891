#pragma once

#include "capture/sweepdrawn.h"
#include "display/canvas.h"
#include "display/pixelcanvas.h"
#include "display/tracelayout.h"

#include <QImage>
#include <QRegion>

#include <array>
#include <functional>
#include <optional>

namespace quorvex {

class LeadSamples;

// Sweep state of the live display, also used by the review and the strip.
struct SweepState
{
    int col12 = 10;
    int prevCol12 = 10;
    int colRhythm = 10;
    int prevColRhythm = 10;
    std::array<int, kLeadCount> curY{};
    std::array<int, kLeadCount> prevY{};
    int rhythmY = 0;
    int prevRhythmY = 0;
    int lastMm12 = 0;
    bool majorPending12 = false;
    int lastMmRhythm = 0;
    bool majorPendingRhythm = false;
    // Millimetre index of the last-eight-seconds strip and its pending major line.
    int lastMmStrip = 0;
    bool majorPendingStrip = false;
    // Lead of the rhythm strip and of the last-eight-seconds strip.
    Lead rhythmLead = Lead::D2;

    // Start of acquisition and new exam: all column values 0.
    void resetColumns() { col12 = prevCol12 = colRhythm = prevColRhythm = 0; }
};

// Draws the twelve leads and the rhythm strip on the live picture: the static grid, the live sweep
// a block of columns at a time, the review of a recording and the last-eight-seconds strip. All of
// it goes through a canvas, in the live picture's pixels.
class TraceRenderer
{
public:
    static constexpr int kColumnsPerBlock = 10;
    static constexpr int kFramesPerBlock = 20;
    static constexpr int kReviewMargin = 40; // columns 0..39 of each half stay white in review
    static constexpr int kPrintReviewColumns = 350;
    static constexpr int kStripSamples = 1920; // 8 s

    // Draws on the picture through a pixel canvas of its own.
    TraceRenderer(QImage& picture, const LeadSamples& samples);
    // Draws on a canvas the caller keeps for the renderer's lifetime.
    TraceRenderer(Canvas& canvas, const LeadSamples& samples);
    TraceRenderer(const TraceRenderer&) = delete;
    TraceRenderer& operator=(const TraceRenderer&) = delete;

    void setLayout(const TraceLayout& layout) { m_layout = layout; }
    const TraceLayout& layout() const { return m_layout; }
    SweepState& sweep() { return m_sweep; }
    const SweepState& sweep() const { return m_sweep; }

    void setColours(QRgb grid, QRgb trace);
    QRgb gridColour() const { return m_grid; }
    QRgb traceColour() const { return m_trace; }

    Lead rhythmLead() const { return m_sweep.rhythmLead; }
    void setRhythmLead(Lead lead) { m_sweep.rhythmLead = lead; }

    // The grid the main window shows before its first resize: lines over the whole height.
    void drawInitialGrid();
    // The static grid of the twelve-lead area and the rhythm strip, after a resize or colour change.
    void drawStaticGrid(int clientWidth, int clientHeight);
    // Up to ten columns of the live sweep, from the capture store's read index on. Returns what the
    // block did to the sweep, for the store's owner to take over (sweepDrawn): the waiting frames
    // were drawn, the columns it moved on, and whether the rhythm sweep wrapped (the capture store
    // then starts afresh).
    [[nodiscard]] SweepDrawn drawBlock();
    // The pixels the last drawBlock may have changed, as whole-height bands over the columns each
    // sweep touched: the window repaints these and nothing else of the picture.
    const QRegion& lastBlockArea() const { return m_blockArea; }
    // The twelve leads from review position p over the given number of columns. The review covers
    // the live sweep: the frames waiting for it count as drawn, which the renderer tells through
    // the callback (the store's owner sets it).
    void drawReview(int position, int columns);
    void setReviewDrawn(std::function<void()> callback) { m_reviewDrawn = std::move(callback); }
    // The first eight seconds of the rhythm lead squeezed into the strip.
    void drawLast8Seconds();

private:
    // One grid column of a sweep: a grid line where a millimetre starts (two pixels wide for every
    // fifth), else a white line that wipes the old trace. secondX < 0: no second column.
    void gridColumn(int x, int gridTop, int whiteTop, int bottom, int& lastMm, bool& majorPending,
                    int secondX);
    void gridPoints(int x, int yFrom, int yTo, int secondX);

    std::optional<PixelCanvas> m_ownCanvas;
    Canvas& m_canvas;
    const LeadSamples& m_samples;
    std::function<void()> m_reviewDrawn;
    TraceLayout m_layout;
    SweepState m_sweep;
    QRegion m_blockArea;
    // The settings file's default colours until setColours.
    QRgb m_grid = rgbFromSetting(14417883);
    QRgb m_trace = rgbFromSetting(4194304);
};

} // namespace quorvex
