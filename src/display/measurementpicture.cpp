#include "display/measurementpicture.h"

#include "capture/leadsamples.h"

#include <algorithm>
#include <cstring>

namespace quorvex {

namespace {
constexpr QRgb kWhite = qRgb(255, 255, 255);
constexpr QRgb kBlack = qRgb(0, 0, 0);
constexpr QRgb kMarkColour = qRgb(255, 0, 0);
constexpr QRgb kCrosshairColour = qRgb(0, 0, 255);
// Millimetre index of a column at 25 mm/s: 25/240 mm a sample.
constexpr int millimetreOf(int x)
{
    return x * 25 / 240;
}
} // namespace

MeasurementPicture::MeasurementPicture(QImage& marks, QImage& cursor, const LeadSamples& samples)
    : m_marks(marks), m_cursor(cursor), m_marksCanvas(marks), m_cursorCanvas(cursor), m_samples(samples)
{
    Q_ASSERT(marks.size() == QSize(kWidth, kHeight) && cursor.size() == QSize(kWidth, kHeight));
    Q_ASSERT(marks.format() == cursor.format());
}

void MeasurementPicture::setColours(QRgb grid, QRgb trace)
{
    m_grid = grid;
    m_trace = trace;
}

void MeasurementPicture::build(std::span<const Trace> traces, int columns, bool timeLabels)
{
    {
        const Canvas::Batch batch(m_marksCanvas);
        drawGrid();
        for (const Trace& t : traces)
            drawTrace(t, std::clamp(columns, 0, kWidth));
    }
    if (timeLabels) {
        for (int x = 0; x < columns; x += kColumnsPerSecond)
            m_marksCanvas.text(x, kTimeLabelY, QStringLiteral("%1s").arg(x / kColumnsPerSecond), kBlack);
    }
    m_stale = QRegion(0, 0, kWidth, kHeight);
}

void MeasurementPicture::drawGrid()
{
    PixelCanvas& c = m_marksCanvas;
    c.fillRect(0, 0, kWidth, kHeight, kWhite);
    // A line where a millimetre starts (column 0 starts one), a second one beside it every fifth.
    int previous = -1;
    for (int x = 0; x < kWidth; ++x) {
        const int mm = millimetreOf(x);
        if (mm == previous)
            continue;
        previous = mm;
        c.verticalLine(x, 0, kHeight, m_grid);
        if (mm % 5 == 0)
            c.verticalLine(x + 1, 0, kHeight, m_grid);
    }
    // Every millimetre (10 units) down, two rows wide every fifth.
    for (int y = 0; y < kHeight; y += 10) {
        c.horizontalLine(0, kWidth, y, m_grid);
        if (y % 50 == 0)
            c.horizontalLine(0, kWidth, y + 1, m_grid);
    }
}

void MeasurementPicture::drawTrace(const Trace& trace, int columns)
{
    const auto yAt = [&](int x) {
        return std::clamp(trace.base - m_samples.sampleOrZero(trace.lead, x), 0, trace.bottom);
    };
    int previousY = yAt(0);
    for (int x = 1; x < columns; ++x) {
        const int y = yAt(x);
        m_marksCanvas.line(x - 1, previousY, x, y, m_trace);
        previousY = y;
    }
}

void MeasurementPicture::drawMark(QLine line, QPoint labelAt, const QString& label)
{
    m_marksCanvas.line(line.x1(), line.y1(), line.x2(), line.y2(), kMarkColour);
    m_marksCanvas.text(labelAt.x(), labelAt.y(), label, kMarkColour);
    // The label's extent is not known here: what it may cover is brought over generously.
    const QRect lineRect = QRect(line.p1(), line.p2()).normalized();
    const QRect labelRect(labelAt - QPoint(4, 4), QSize(16 * int(label.size()) + 8, 24));
    m_stale += (lineRect | labelRect).intersected(QRect(0, 0, kWidth, kHeight));
}

QRegion MeasurementPicture::syncCursor()
{
    QRegion changed = m_stale;
    changed += m_crossVertical;
    changed += m_crossHorizontal;
    for (const QRect& r : changed)
        copyToCursor(r);
    m_stale = QRegion();
    m_crossVertical = m_crossHorizontal = QRect();
    return changed;
}

QRegion MeasurementPicture::drawCrosshair(QPoint point, const QRect& view)
{
    QRegion changed = syncCursor();
    const QRect picture(0, 0, kWidth, kHeight);
    {
        const Canvas::Batch batch(m_cursorCanvas);
        m_cursorCanvas.verticalLine(point.x(), view.top(), view.top() + view.height(), kCrosshairColour);
        m_cursorCanvas.horizontalLine(view.left(), view.left() + view.width(), point.y(), kCrosshairColour);
    }
    m_crossVertical = QRect(point.x(), view.top(), 1, view.height()).intersected(picture);
    m_crossHorizontal = QRect(view.left(), point.y(), view.width(), 1).intersected(picture);
    changed += m_crossVertical;
    changed += m_crossHorizontal;
    return changed;
}

void MeasurementPicture::copyToCursor(const QRect& rect)
{
    const QRect r = rect.intersected(QRect(0, 0, kWidth, kHeight));
    if (r.isEmpty())
        return;
    const qsizetype bytes = qsizetype(r.width()) * 4;
    const qsizetype offset = qsizetype(r.left()) * 4;
    const qsizetype from = m_marks.bytesPerLine();
    const qsizetype to = m_cursor.bytesPerLine();
    const uchar* source = m_marks.constBits();
    uchar* target = m_cursor.bits();
    for (int y = r.top(); y <= r.bottom(); ++y)
        std::memcpy(target + y * to + offset, source + y * from + offset, std::size_t(bytes));
}

} // namespace quorvex
