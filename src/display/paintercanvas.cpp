#include "display/paintercanvas.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace quorvex {

namespace {
QFont labelFont()
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(11);
    return font;
}
} // namespace

PainterCanvas::PainterCanvas(QPainter& painter, const QTransform& unit) : m_painter(painter)
{
    m_painter.save();
    m_painter.setWorldTransform(unit, true);
}

PainterCanvas::~PainterCanvas()
{
    m_painter.restore();
}

QSize PainterCanvas::size() const
{
    const QPaintDevice* device = m_painter.device();
    if (!device)
        return {};
    const QRectF units =
        m_painter.worldTransform().inverted().mapRect(QRectF(0, 0, device->width(), device->height()));
    return QSize(std::max(0, int(std::floor(units.right()))), std::max(0, int(std::floor(units.bottom()))));
}

void PainterCanvas::dots(int x, int yFrom, int yTo, int step, QRgb colour)
{
    if (step <= 0)
        return;
    const QColor c(colour);
    for (int y = yFrom; y <= yTo; y += step)
        m_painter.fillRect(QRectF(x, y, 1, 1), c);
}

void PainterCanvas::verticalLine(int x, int y0, int y1, QRgb colour)
{
    // Upwards the line covers y0 down to, not including, y1: the squares y1 + 1 .. y0.
    if (y1 < y0)
        fillRect(x, y1 + 1, x + 1, y0 + 1, colour);
    else
        fillRect(x, y0, x + 1, y1, colour);
}

void PainterCanvas::horizontalLine(int x0, int x1, int y, QRgb colour)
{
    if (x1 < x0)
        fillRect(x1 + 1, y, x0 + 1, y + 1, colour);
    else
        fillRect(x0, y, x1, y + 1, colour);
}

void PainterCanvas::line(int x0, int y0, int x1, int y1, QRgb colour)
{
    if (x0 == x1) {
        verticalLine(x0, y0, y1, colour);
        return;
    }
    if (y0 == y1) {
        horizontalLine(x0, x1, y0, colour);
        return;
    }
    // From the centre of the start square to the centre of the end square, moved back half a unit
    // along the line: it covers its start square and stops short of its end one.
    const QPointF from(x0 + 0.5, y0 + 0.5);
    const QPointF to(x1 + 0.5, y1 + 0.5);
    const QPointF back = (to - from) * (0.5 / std::hypot(x1 - x0, y1 - y0));
    m_painter.setPen(QPen(QColor(colour), 1.0, Qt::SolidLine, Qt::FlatCap));
    m_painter.drawLine(QLineF(from - back, to - back));
}

void PainterCanvas::fillRect(int x0, int y0, int x1, int y1, QRgb colour)
{
    if (x1 > x0 && y1 > y0)
        m_painter.fillRect(QRectF(x0, y0, x1 - x0, y1 - y0), QColor(colour));
}

void PainterCanvas::text(int x, int y, const QString& text, QRgb colour)
{
    m_painter.setFont(labelFont());
    m_painter.setPen(QColor(colour));
    m_painter.drawText(QRectF(x, y, 200, 20), Qt::AlignLeft | Qt::AlignTop, text);
}

void PainterCanvas::outlinePen(QRgb colour, qreal width)
{
    // Round ends, so that the segments of a trace join without gaps.
    m_painter.setPen(QPen(QColor(colour), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    m_painter.setBrush(Qt::NoBrush);
}

void PainterCanvas::stroke(const QLineF& line, QRgb colour, qreal width)
{
    outlinePen(colour, width);
    m_painter.drawLine(line);
}

void PainterCanvas::polyline(std::span<const QPointF> points, QRgb colour, qreal width)
{
    if (points.empty())
        return;
    outlinePen(colour, width);
    if (points.size() > 1) {
        m_painter.drawPolyline(points.data(), int(points.size()));
        return;
    }
    // The dot a round pen leaves on one point; engines skip a line without length.
    if (width > 0) {
        m_painter.setPen(Qt::NoPen);
        m_painter.setBrush(QColor(colour));
        m_painter.drawEllipse(points.front(), width / 2, width / 2);
    } else {
        m_painter.drawPoint(points.front());
    }
}

void PainterCanvas::rectangle(const QRectF& rect, qreal cornerRadius, QRgb colour, qreal width)
{
    outlinePen(colour, width);
    if (cornerRadius > 0)
        m_painter.drawRoundedRect(rect, cornerRadius, cornerRadius);
    else
        m_painter.drawRect(rect);
}

void PainterCanvas::arc(const QRectF& bounds, qreal startDegrees, qreal spanDegrees, QRgb colour, qreal width)
{
    outlinePen(colour, width);
    QPainterPath path;
    path.arcMoveTo(bounds, startDegrees);
    path.arcTo(bounds, startDegrees, spanDegrees);
    m_painter.drawPath(path);
}

void PainterCanvas::fill(const QRectF& rect, QRgb colour)
{
    m_painter.fillRect(rect, QColor(colour));
}

void PainterCanvas::pageText(const QPointF& topLeft, const QString& text, const CanvasFont& font, QRgb colour)
{
    if (text.isEmpty() || font.size <= 0)
        return;
    // Drawn at the reference size and scaled, so that the size need not be a whole number of the
    // device's pixels or points.
    const QFont reference = font.referenceFont();
    m_painter.save();
    m_painter.translate(topLeft);
    m_painter.scale(font.scale(), font.scale());
    m_painter.setFont(reference);
    m_painter.setPen(QColor(colour));
    m_painter.drawText(QPointF(0, QFontMetricsF(reference).ascent()), text);
    m_painter.restore();
}

void PainterCanvas::picture(const QRectF& target, const QImage& image)
{
    if (image.isNull())
        return;
    m_painter.save();
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform);
    m_painter.drawImage(target, image);
    m_painter.restore();
}

} // namespace quorvex
