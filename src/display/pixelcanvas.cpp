#include "display/pixelcanvas.h"

#include "display/paintercanvas.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace quorvex {

PixelCanvas::PixelCanvas(QImage& image) : m_image(image)
{
    Q_ASSERT(image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32);
}

void PixelCanvas::beginBatch()
{
    if (m_batchDepth++ == 0)
        m_batch = lookUp();
}

void PixelCanvas::endBatch()
{
    --m_batchDepth;
}

PixelCanvas::Surface PixelCanvas::lookUp()
{
    // bits() detaches a shared picture, so the draw lands in this picture only.
    return {m_image.bits(), m_image.bytesPerLine(), m_image.width(), m_image.height()};
}

void PixelCanvas::dots(int x, int yFrom, int yTo, int step, QRgb colour)
{
    const Surface s = surface();
    if (x < 0 || x >= s.width || step <= 0)
        return;
    for (int y = yFrom; y <= yTo; y += step)
        s.put(x, y, colour);
}

void PixelCanvas::verticalLine(int x, int y0, int y1, QRgb colour)
{
    const Surface s = surface();
    if (x < 0 || x >= s.width)
        return;
    if (y1 >= y0) {
        const int to = std::clamp(y1, 0, s.height);
        for (int y = std::clamp(y0, 0, s.height); y < to; ++y)
            s.row(y)[x] = colour;
    } else {
        for (int y = y0; y > y1; --y)
            s.put(x, y, colour);
    }
}

void PixelCanvas::horizontalLine(int x0, int x1, int y, QRgb colour)
{
    const Surface s = surface();
    if (y < 0 || y >= s.height)
        return;
    QRgb* row = s.row(y);
    if (x1 >= x0) {
        for (int x = std::max(x0, 0); x < std::min(x1, s.width); ++x)
            row[x] = colour;
    } else {
        for (int x = std::min(x0, s.width - 1); x > std::max(x1, -1); --x)
            row[x] = colour;
    }
}

void PixelCanvas::line(int x0, int y0, int x1, int y1, QRgb colour)
{
    if (x0 == x1) {
        verticalLine(x0, y0, y1, colour);
        return;
    }
    if (y0 == y1) {
        horizontalLine(x0, x1, y0, colour);
        return;
    }
    // Bresenham, stopping one pixel before the end point.
    const Surface s = surface();
    const int dx = std::abs(x1 - x0);
    const int dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    int x = x0;
    int y = y0;
    while (x != x1 || y != y1) {
        s.put(x, y, colour);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void PixelCanvas::fillRect(int x0, int y0, int x1, int y1, QRgb colour)
{
    const Surface s = surface();
    x0 = std::clamp(x0, 0, s.width);
    x1 = std::clamp(x1, 0, s.width);
    y0 = std::clamp(y0, 0, s.height);
    y1 = std::clamp(y1, 0, s.height);
    if (x1 <= x0)
        return;
    for (int y = y0; y < y1; ++y)
        std::fill(s.row(y) + x0, s.row(y) + x1, colour);
}

template <typename Draw>
void PixelCanvas::paint(Draw&& draw)
{
    {
        QPainter painter(&m_image);
        PainterCanvas canvas(painter);
        draw(canvas);
    }
    painted();
}

void PixelCanvas::text(int x, int y, const QString& text, QRgb colour)
{
    paint([&](Canvas& c) { c.text(x, y, text, colour); });
}

void PixelCanvas::stroke(const QLineF& line, QRgb colour, qreal width)
{
    paint([&](Canvas& c) { c.stroke(line, colour, width); });
}

void PixelCanvas::polyline(std::span<const QPointF> points, QRgb colour, qreal width)
{
    paint([&](Canvas& c) { c.polyline(points, colour, width); });
}

void PixelCanvas::rectangle(const QRectF& rect, qreal cornerRadius, QRgb colour, qreal width)
{
    paint([&](Canvas& c) { c.rectangle(rect, cornerRadius, colour, width); });
}

void PixelCanvas::arc(const QRectF& bounds, qreal startDegrees, qreal spanDegrees, QRgb colour, qreal width)
{
    paint([&](Canvas& c) { c.arc(bounds, startDegrees, spanDegrees, colour, width); });
}

void PixelCanvas::fill(const QRectF& rect, QRgb colour)
{
    paint([&](Canvas& c) { c.fill(rect, colour); });
}

void PixelCanvas::pageText(const QPointF& topLeft, const QString& text, const CanvasFont& font, QRgb colour)
{
    paint([&](Canvas& c) { c.pageText(topLeft, text, font, colour); });
}

void PixelCanvas::picture(const QRectF& target, const QImage& image)
{
    paint([&](Canvas& c) { c.picture(target, image); });
}

void PixelCanvas::painted()
{
    if (m_batchDepth > 0)
        m_batch = lookUp();
}

} // namespace quorvex
