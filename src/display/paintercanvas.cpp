#include "display/paintercanvas.h"

#include <QFont>
#include <QPaintDevice>
#include <QPainter>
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

void PainterCanvas::stroke(const QLineF& line, QRgb colour, qreal width)
{
    // Round ends, so that the segments of a trace join without gaps.
    m_painter.setPen(QPen(QColor(colour), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    m_painter.drawLine(line);
}

} // namespace quorvex
