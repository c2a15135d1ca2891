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

    // Holds the picture's pixels for a run of drawing operations that nothing else interrupts (one
    // block of the sweep, one review), so that single pixels cost no lookup each. Outside a batch
    // every operation looks the pixels up afresh.
    class Batch
    {
    public:
        explicit Batch(PixelCanvas& canvas);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        PixelCanvas& m_canvas;
        bool m_outer;
    };

    QImage& image() { return m_image; }

    void setPixel(int x, int y, QRgb colour) { surface().put(x, y, colour); }
    QRgb pixel(int x, int y) const { return m_image.pixel(x, y); }

    // Single pixels (x, yFrom), (x, yFrom + step), ... up to and including yTo.
    void dots(int x, int yFrom, int yTo, int step, QRgb colour);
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
    // The picture's pixels for one drawing operation. Taken afresh by every operation: a copy of the
    // picture made in between (or a painter that detached it) must neither see the draw nor leave
    // the canvas writing into memory the copy has since freed.
    struct Surface
    {
        uchar* bits;
        qsizetype stride;
        int width;
        int height;

        QRgb* row(int y) const { return reinterpret_cast<QRgb*>(bits + y * stride); }
        void put(int x, int y, QRgb colour) const
        {
            if (x >= 0 && y >= 0 && x < width && y < height)
                row(y)[x] = colour;
        }
    };
    Surface surface() { return m_inBatch ? m_batch : lookUp(); }
    Surface lookUp();

    QImage& m_image;
    bool m_inBatch = false;
    Surface m_batch{};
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
