#pragma once

#include "display/canvasfont.h"

#include <QColor>
#include <QImage>
#include <QLineF>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>

#include <span>

namespace quorvex {

// What traces, grids and labels are drawn on: the live picture (PixelCanvas), a painter over a
// print picture or a PDF page (PainterCanvas), or a recording that tests read back.
//
// The pixel primitives take whole units, one unit being one pixel of the live picture, and follow
// its rules: a line covers its start point and not its end point, a filled rectangle covers its
// left and top edges and not its right and bottom ones. The page primitives (strokes, outlines,
// fills, page text, pictures) take real coordinates and pen widths in the same units (0: the
// thinnest line the device draws), as a page laid out in millimetres needs.
class Canvas
{
public:
    virtual ~Canvas() = default;

    // Marks one run of drawing that nothing else interrupts (one block of the sweep, one review).
    // The pixel canvas holds the picture's pixels for the run; other canvases may ignore it.
    // Runs may nest; only the outermost one counts.
    class Batch
    {
    public:
        explicit Batch(Canvas& canvas) : m_canvas(canvas) { m_canvas.beginBatch(); }
        ~Batch() { m_canvas.endBatch(); }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        Canvas& m_canvas;
    };

    // Extent of the drawing surface from the origin, in units.
    virtual QSize size() const = 0;

    // Single pixels (x, yFrom), (x, yFrom + step), ... up to and including yTo.
    virtual void dots(int x, int yFrom, int yTo, int step, QRgb colour) = 0;
    // Pixels (x, y0) up to, not including, (x, y1), in either direction.
    virtual void verticalLine(int x, int y0, int y1, QRgb colour) = 0;
    // Pixels (x0, y) up to, not including, (x1, y), in either direction.
    virtual void horizontalLine(int x0, int x1, int y, QRgb colour) = 0;
    // A line from (x0, y0) to (x1, y1) without its end point.
    virtual void line(int x0, int y0, int x1, int y1, QRgb colour) = 0;
    // x0 <= x < x1, y0 <= y < y1.
    virtual void fillRect(int x0, int y0, int x1, int y1, QRgb colour) = 0;
    // Text with its top-left corner at (x, y), in the small font of the time labels (Liberation
    // Sans, 11 units high).
    virtual void text(int x, int y, const QString& text, QRgb colour) = 0;

    // A straight line with a pen of the given width.
    virtual void stroke(const QLineF& line, QRgb colour, qreal width) = 0;
    // Straight lines joining the points in order, as one line; a single point draws a dot.
    virtual void polyline(std::span<const QPointF> points, QRgb colour, qreal width) = 0;
    // The outline of a rectangle whose corners are quarter circles of the radius (0: square).
    virtual void rectangle(const QRectF& rect, qreal cornerRadius, QRgb colour, qreal width) = 0;
    // An arc of the ellipse inscribed in `bounds`, from `startDegrees` over `spanDegrees`; angles
    // count anticlockwise from three o'clock.
    virtual void arc(const QRectF& bounds, qreal startDegrees, qreal spanDegrees, QRgb colour,
                     qreal width) = 0;
    // The rectangle filled, without an outline.
    virtual void fill(const QRectF& rect, QRgb colour) = 0;
    // Text on one line with its top-left corner (the top of the font's ascent) at `topLeft`.
    virtual void pageText(const QPointF& topLeft, const QString& text, const CanvasFont& font,
                          QRgb colour) = 0;
    // A picture scaled into the rectangle.
    virtual void picture(const QRectF& target, const QImage& image) = 0;

protected:
    virtual void beginBatch() {}
    virtual void endBatch() {}
};

} // namespace quorvex
