#pragma once

#include "display/canvas.h"

#include <QImage>
#include <QLineF>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>

#include <span>
#include <vector>

namespace quorvex {

// Records every primitive drawn on it, in order, with whether it came inside a batch.
class RecordingCanvas : public Canvas
{
public:
    enum class Kind
    {
        Dots,
        VerticalLine,
        HorizontalLine,
        Line,
        FillRect,
        Text,
        Stroke,
        Polyline,
        Rectangle,
        Arc,
        Fill,
        PageText,
        Picture
    };
    // Dots: x0 = x, y0 = yFrom, y1 = yTo; vertical line: x0 = x1 = x; horizontal line: y0 = y1 = y.
    // Page primitives: `rect` is the rectangle, the arc's bounds, the fill or the picture's target;
    // `at` the top-left corner of page text; `start` and `span` the arc's angles.
    struct Primitive
    {
        Kind kind;
        int x0 = 0;
        int y0 = 0;
        int x1 = 0;
        int y1 = 0;
        int step = 0;
        QRgb colour = 0;
        QString text{};
        QLineF stroke{};
        qreal width = 0;
        std::vector<QPointF> points{};
        QRectF rect{};
        qreal radius = 0;
        qreal start = 0;
        qreal span = 0;
        QPointF at{};
        CanvasFont font{};
        QSize imageSize{};
        bool inBatch = false;
    };

    explicit RecordingCanvas(QSize size = QSize(1500, 1000)) : m_size(size) {}

    QSize size() const override { return m_size; }
    void dots(int x, int yFrom, int yTo, int step, QRgb colour) override
    {
        record(
            {.kind = Kind::Dots, .x0 = x, .y0 = yFrom, .x1 = x, .y1 = yTo, .step = step, .colour = colour});
    }
    void verticalLine(int x, int y0, int y1, QRgb colour) override
    {
        record({.kind = Kind::VerticalLine, .x0 = x, .y0 = y0, .x1 = x, .y1 = y1, .colour = colour});
    }
    void horizontalLine(int x0, int x1, int y, QRgb colour) override
    {
        record({.kind = Kind::HorizontalLine, .x0 = x0, .y0 = y, .x1 = x1, .y1 = y, .colour = colour});
    }
    void line(int x0, int y0, int x1, int y1, QRgb colour) override
    {
        record({.kind = Kind::Line, .x0 = x0, .y0 = y0, .x1 = x1, .y1 = y1, .colour = colour});
    }
    void fillRect(int x0, int y0, int x1, int y1, QRgb colour) override
    {
        record({.kind = Kind::FillRect, .x0 = x0, .y0 = y0, .x1 = x1, .y1 = y1, .colour = colour});
    }
    void text(int x, int y, const QString& text, QRgb colour) override
    {
        record({.kind = Kind::Text, .x0 = x, .y0 = y, .x1 = x, .y1 = y, .colour = colour, .text = text});
    }
    void stroke(const QLineF& line, QRgb colour, qreal width) override
    {
        record({.kind = Kind::Stroke, .colour = colour, .stroke = line, .width = width});
    }
    void polyline(std::span<const QPointF> points, QRgb colour, qreal width) override
    {
        record({.kind = Kind::Polyline,
                .colour = colour,
                .width = width,
                .points = std::vector<QPointF>(points.begin(), points.end())});
    }
    void rectangle(const QRectF& rect, qreal cornerRadius, QRgb colour, qreal width) override
    {
        record({.kind = Kind::Rectangle,
                .colour = colour,
                .width = width,
                .rect = rect,
                .radius = cornerRadius});
    }
    void arc(const QRectF& bounds, qreal startDegrees, qreal spanDegrees, QRgb colour, qreal width) override
    {
        record({.kind = Kind::Arc,
                .colour = colour,
                .width = width,
                .rect = bounds,
                .start = startDegrees,
                .span = spanDegrees});
    }
    void fill(const QRectF& rect, QRgb colour) override
    {
        record({.kind = Kind::Fill, .colour = colour, .rect = rect});
    }
    void pageText(const QPointF& topLeft, const QString& text, const CanvasFont& font, QRgb colour) override
    {
        record({.kind = Kind::PageText, .colour = colour, .text = text, .at = topLeft, .font = font});
    }
    void picture(const QRectF& target, const QImage& image) override
    {
        record({.kind = Kind::Picture, .rect = target, .imageSize = image.size()});
    }

    // The primitives of one kind, in drawing order.
    std::vector<Primitive> of(Kind kind) const
    {
        std::vector<Primitive> found;
        for (const Primitive& p : primitives)
            if (p.kind == kind)
                found.push_back(p);
        return found;
    }
    // The primitives of one kind in one colour, in drawing order.
    std::vector<Primitive> of(Kind kind, QRgb colour) const
    {
        std::vector<Primitive> found;
        for (const Primitive& p : primitives)
            if (p.kind == kind && p.colour == colour)
                found.push_back(p);
        return found;
    }

    std::vector<Primitive> primitives;
    int batches = 0; // outermost batches begun

private:
    void beginBatch() override
    {
        if (m_batchDepth++ == 0)
            ++batches;
    }
    void endBatch() override { --m_batchDepth; }
    void record(Primitive p)
    {
        p.inBatch = m_batchDepth > 0;
        primitives.push_back(std::move(p));
    }

    QSize m_size;
    int m_batchDepth = 0;
};

} // namespace quorvex
