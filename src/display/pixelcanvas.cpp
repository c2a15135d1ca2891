#include "display/pixelcanvas.h"

#include <QFont>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace quorvex {

PixelCanvas::PixelCanvas(QImage& image) : m_image(image)
{
    Q_ASSERT(image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32);
    m_bits = m_image.bits(); // detaches once here, never while drawing
    m_stride = m_image.bytesPerLine();
    m_width = m_image.width();
    m_height = m_image.height();
}

void PixelCanvas::verticalLine(int x, int y0, int y1, QRgb colour)
{
    if (x < 0 || x >= m_width)
        return;
    const int step = y1 >= y0 ? 1 : -1;
    const int from = std::clamp(y0, 0, m_height);
    if (step > 0) {
        const int to = std::clamp(y1, 0, m_height);
        for (int y = from; y < to; ++y)
            reinterpret_cast<QRgb*>(m_bits + y * m_stride)[x] = colour;
    } else {
        for (int y = y0; y > y1; --y)
            setPixel(x, y, colour);
    }
}

void PixelCanvas::horizontalLine(int x0, int x1, int y, QRgb colour)
{
    if (y < 0 || y >= m_height)
        return;
    QRgb* row = reinterpret_cast<QRgb*>(m_bits + y * m_stride);
    if (x1 >= x0) {
        for (int x = std::max(x0, 0); x < std::min(x1, m_width); ++x)
            row[x] = colour;
    } else {
        for (int x = std::min(x0, m_width - 1); x > std::max(x1, -1); --x)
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
    const int dx = std::abs(x1 - x0);
    const int dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    int x = x0;
    int y = y0;
    while (x != x1 || y != y1) {
        setPixel(x, y, colour);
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
    x0 = std::clamp(x0, 0, m_width);
    x1 = std::clamp(x1, 0, m_width);
    y0 = std::clamp(y0, 0, m_height);
    y1 = std::clamp(y1, 0, m_height);
    for (int y = y0; y < y1; ++y)
        std::fill(reinterpret_cast<QRgb*>(m_bits + y * m_stride) + x0,
                  reinterpret_cast<QRgb*>(m_bits + y * m_stride) + x1, colour);
}

void PixelCanvas::text(int x, int y, const QString& text, QRgb colour)
{
    QPainter painter(&m_image);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(11);
    painter.setFont(font);
    painter.setPen(QColor(colour));
    painter.drawText(QRect(x, y, 200, 20), Qt::AlignLeft | Qt::AlignTop, text);
}

} // namespace quorvex
