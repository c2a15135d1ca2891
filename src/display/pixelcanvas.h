#pragma once

#include <QColor>
#include <QImage>
#include <QString>

namespace quorvex {

// Drawing on an off-screen picture with the pixel rules the traces and grids are laid out for:
// a line covers its start point and not its end point, a filled rectangle covers its left and
// top edges and not its right and bottom ones. Everything outside the picture is clipped.
class PixelCanvas
{
public:
    explicit PixelCanvas(QImage& image);

    QImage& image() { return m_image; }

    void setPixel(int x, int y, QRgb colour)
    {
        if (x >= 0 && y >= 0 && x < m_width && y < m_height)
            reinterpret_cast<QRgb*>(m_bits + y * m_stride)[x] = colour;
    }
    QRgb pixel(int x, int y) const { return m_image.pixel(x, y); }

    // Pixels (x, y0) up to, not including, (x, y1).
    void verticalLine(int x, int y0, int y1, QRgb colour);
    // Pixels (x0, y) up to, not including, (x1, y), in either direction.
    void horizontalLine(int x0, int x1, int y, QRgb colour);
    // A line from (x0, y0) to (x1, y1) without its end point.
    void line(int x0, int y0, int x1, int y1, QRgb colour);
    // x0 <= x < x1, y0 <= y < y1.
    void fillRect(int x0, int y0, int x1, int y1, QRgb colour);
    // Text with its top-left corner at (x, y), in the picture's default small font.
    void text(int x, int y, const QString& text, QRgb colour);

private:
    QImage& m_image;
    uchar* m_bits;
    qsizetype m_stride;
    int m_width;
    int m_height;
};

// Colours are kept as the settings file stores them: red in the low byte, then green, then blue.
inline QRgb rgbFromSetting(int value)
{
    return qRgb(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}
inline int settingFromRgb(QRgb rgb)
{
    return qRed(rgb) | (qGreen(rgb) << 8) | (qBlue(rgb) << 16);
}

} // namespace quorvex
