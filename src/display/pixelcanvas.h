#pragma once

#include "display/canvas.h"

#include <QColor>
#include <QImage>
#include <QString>

namespace quorvex {

// Drawing on an off-screen picture (the live picture) with the canvas's pixel rules; everything
// outside the picture is clipped. Strokes and text go through a painter on the picture.
class PixelCanvas final : public Canvas
{
public:
    explicit PixelCanvas(QImage& image);

    QImage& image() { return m_image; }
    QSize size() const override { return m_image.size(); }

    void setPixel(int x, int y, QRgb colour) { surface().put(x, y, colour); }
    QRgb pixel(int x, int y) const { return m_image.pixel(x, y); }

    void dots(int x, int yFrom, int yTo, int step, QRgb colour) override;
    void verticalLine(int x, int y0, int y1, QRgb colour) override;
    void horizontalLine(int x0, int x1, int y, QRgb colour) override;
    void line(int x0, int y0, int x1, int y1, QRgb colour) override;
    void fillRect(int x0, int y0, int x1, int y1, QRgb colour) override;
    // In the label font; the picture's pixels are looked up again afterwards.
    void text(int x, int y, const QString& text, QRgb colour) override;
    // The page primitives open a painter on the picture for each call: fine for a page, not meant
    // for the sweep.
    void stroke(const QLineF& line, QRgb colour, qreal width) override;
    void polyline(std::span<const QPointF> points, QRgb colour, qreal width) override;
    void rectangle(const QRectF& rect, qreal cornerRadius, QRgb colour, qreal width) override;
    void arc(const QRectF& bounds, qreal startDegrees, qreal spanDegrees, QRgb colour, qreal width) override;
    void fill(const QRectF& rect, QRgb colour) override;
    void pageText(const QPointF& topLeft, const QString& text, const CanvasFont& font, QRgb colour) override;
    void picture(const QRectF& target, const QImage& image) override;

private:
    // Within a batch the picture's pixels are looked up once, so that single pixels cost no
    // lookup each. Outside a batch every operation looks them up afresh.
    void beginBatch() override;
    void endBatch() override;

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
    Surface surface() { return m_batchDepth > 0 ? m_batch : lookUp(); }
    Surface lookUp();
    // Draws through a painter canvas on the picture.
    template <typename Draw>
    void paint(Draw&& draw);
    // After a painter has drawn on the picture: it may have detached it.
    void painted();

    QImage& m_image;
    int m_batchDepth = 0;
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
