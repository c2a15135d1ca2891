#pragma once

#include "capture/leadset.h"
#include "display/pixelcanvas.h"

#include <QImage>
#include <QLine>
#include <QRect>
#include <QRegion>

#include <span>

namespace quorvex {

class LeadSamples;

// The two pictures of measurement mode, 3000 x 1000 each: the marks image (white, the millimetre
// grid, the page's traces and every mark placed) and the cursor image, a copy of it with the
// crosshair, which the window shows while the mouse moves. One pixel across is one sample, one
// pixel down one sample unit.
//
// The cursor image is brought up to date only where it differs: what was drawn on the marks image
// since the last time, and the crosshair drawn on it before, which is wiped by copying back the
// pixels under it. So a mouse move costs two short lines, never a copy of the whole picture.
class MeasurementPicture
{
public:
    static constexpr int kWidth = 3000;
    static constexpr int kHeight = 1000;
    // Where the time labels stand, and how far apart (one per second).
    static constexpr int kTimeLabelY = 100;
    static constexpr int kColumnsPerSecond = 240;

    // A lead drawn on the picture: y = base - sample, limited to 0 .. bottom.
    struct Trace
    {
        Lead lead;
        int base;
        int bottom;
    };

    // Both pictures are kWidth x kHeight and outlive this; the samples are read when it draws.
    MeasurementPicture(QImage& marks, QImage& cursor, const LeadSamples& samples);

    void setColours(QRgb grid, QRgb trace);

    const QImage& marks() const { return m_marks; }
    const QImage& cursor() const { return m_cursor; }

    // The marks image afresh: white, the grid over the whole picture, the traces over columns
    // 0 .. columns - 1 (sample index = column), and "0s", "1s", ... every 240 columns when asked.
    void build(std::span<const Trace> traces, int columns, bool timeLabels);
    // A mark in red on the marks image: its line (without its end point) and its label.
    void drawMark(QLine line, QPoint labelAt, const QString& label);

    // The cursor image brought up to date with the marks image, without a crosshair; the part of
    // the picture that changed.
    QRegion syncCursor();
    // The crosshair in blue at `point` on the cursor image brought up to date: a vertical line from
    // (x, view top) down the view's height and a horizontal line from (view left, y) across its
    // width. The part of the picture that changed.
    QRegion drawCrosshair(QPoint point, const QRect& view);

private:
    void drawGrid();
    void drawTrace(const Trace& trace, int columns);
    void copyToCursor(const QRect& rect);

    QImage& m_marks;
    QImage& m_cursor;
    PixelCanvas m_marksCanvas;
    PixelCanvas m_cursorCanvas;
    const LeadSamples& m_samples;
    // The settings file's default colours until setColours.
    QRgb m_grid = rgbFromSetting(14417883);
    QRgb m_trace = rgbFromSetting(4194304);
    // Drawn on the marks image since the cursor image was last brought up to date.
    QRegion m_stale;
    // The crosshair's two lines on the cursor image.
    QRect m_crossVertical;
    QRect m_crossHorizontal;
};

} // namespace quorvex
