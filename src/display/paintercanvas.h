#pragma once

#include "display/canvas.h"

#include <QTransform>

class QPainter;

namespace quorvex {

// Drawing through a painter the caller has opened on a print picture, a PDF page or any other
// device. `unit` maps the canvas's units onto the painter's coordinates (a scale, an offset), so
// that the same drawing lands in another unit or place. A pixel primitive covers the unit squares
// the pixel canvas would set; its diagonal lines are one unit wide, so on a picture drawn in the
// canvas's own units they lie within a pixel of the pixel canvas's. The painter's state is
// restored when the canvas goes.
class PainterCanvas final : public Canvas
{
public:
    explicit PainterCanvas(QPainter& painter, const QTransform& unit = QTransform());
    ~PainterCanvas() override;
    PainterCanvas(const PainterCanvas&) = delete;
    PainterCanvas& operator=(const PainterCanvas&) = delete;

    // The device's far corner in units.
    QSize size() const override;

    void dots(int x, int yFrom, int yTo, int step, QRgb colour) override;
    void verticalLine(int x, int y0, int y1, QRgb colour) override;
    void horizontalLine(int x0, int x1, int y, QRgb colour) override;
    void line(int x0, int y0, int x1, int y1, QRgb colour) override;
    void fillRect(int x0, int y0, int x1, int y1, QRgb colour) override;
    void text(int x, int y, const QString& text, QRgb colour) override;
    void stroke(const QLineF& line, QRgb colour, qreal width) override;
    void polyline(std::span<const QPointF> points, QRgb colour, qreal width) override;
    void rectangle(const QRectF& rect, qreal cornerRadius, QRgb colour, qreal width) override;
    void arc(const QRectF& bounds, qreal startDegrees, qreal spanDegrees, QRgb colour, qreal width) override;
    void fill(const QRectF& rect, QRgb colour) override;
    void pageText(const QPointF& topLeft, const QString& text, const CanvasFont& font, QRgb colour) override;
    void picture(const QRectF& target, const QImage& image) override;

private:
    // A pen for lines and outlines; no fill.
    void outlinePen(QRgb colour, qreal width);

    QPainter& m_painter;
};

} // namespace quorvex
