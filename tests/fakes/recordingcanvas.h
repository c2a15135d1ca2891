#pragma once

#include "display/canvas.h"

#include <QLineF>
#include <QSize>
#include <QString>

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
        Stroke
    };
    // Dots: x0 = x, y0 = yFrom, y1 = yTo; vertical line: x0 = x1 = x; horizontal line: y0 = y1 = y.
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
