#include "display/tracerenderer.h"

#include "capture/leadsamples.h"

#include <algorithm>

namespace quorvex {

namespace {
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlack = 0xFF000000;

// Millimetre index of a pixel column at 25 mm/s and 2 samples per column (4.8 px per mm).
inline int millimetreOfColumn(int x)
{
    return x * 5 / 24;
}

// The columns one sweep touched during a block: one run, or two when the sweep wrapped.
class ColumnRuns
{
public:
    void add(int from, int to)
    {
        if (m_count > 0 && from <= m_to[m_count - 1] + 1 && to >= m_from[m_count - 1] - 1) {
            m_from[m_count - 1] = std::min(m_from[m_count - 1], from);
            m_to[m_count - 1] = std::max(m_to[m_count - 1], to);
        } else if (m_count < kRuns) {
            m_from[m_count] = from;
            m_to[m_count] = to;
            ++m_count;
        } else {
            // More wraps than runs (a very narrow window): one run over all of them.
            m_from[0] = std::min({m_from[0], m_from[1], from});
            m_to[0] = std::max({m_to[0], m_to[1], to});
            m_count = 1;
        }
    }
    // The runs as bands of the given height, shifted by dx.
    void addTo(QRegion& area, int height, int dx) const
    {
        for (int i = 0; i < m_count; ++i)
            area += QRect(m_from[i] + dx, 0, m_to[i] - m_from[i] + 1, height);
    }

private:
    static constexpr int kRuns = 2;
    std::array<int, kRuns> m_from{};
    std::array<int, kRuns> m_to{};
    int m_count = 0;
};
} // namespace

TraceRenderer::TraceRenderer(QImage& picture, const LeadSamples& samples)
    : m_ownCanvas(std::in_place, picture), m_canvas(*m_ownCanvas), m_samples(samples)
{}

TraceRenderer::TraceRenderer(Canvas& canvas, const LeadSamples& samples)
    : m_canvas(canvas), m_samples(samples)
{}

void TraceRenderer::setColours(QRgb grid, QRgb trace)
{
    m_grid = grid;
    m_trace = trace;
}

void TraceRenderer::drawInitialGrid()
{
    Canvas::Batch batch(m_canvas);
    const int width = m_canvas.size().width();
    const int height = m_canvas.size().height();
    m_canvas.fillRect(0, 0, width, height, kWhite);
    int last = -1;
    for (int x = 0; x < width; ++x) {
        const int m = millimetreOfColumn(x);
        if (m != last) {
            last = m;
            m_canvas.verticalLine(x, 0, height, m_grid);
            if (m % 5 == 0)
                m_canvas.verticalLine(x + 1, 0, height, m_grid);
        }
    }
    for (int y = 0; y < height; y += 5) {
        m_canvas.horizontalLine(0, width, y, m_grid);
        if (y % 25 == 0)
            m_canvas.horizontalLine(0, width, y + 1, m_grid);
    }
}

void TraceRenderer::drawStaticGrid(int clientWidth, int clientHeight)
{
    Canvas::Batch batch(m_canvas);
    const TraceLayout& l = m_layout;
    m_canvas.fillRect(1, 1, clientWidth, clientHeight - 5, kWhite);

    // Twelve-lead area, both columns; column 0 always starts a millimetre.
    int last = -1;
    for (int x = 0; x < l.halfWidth; ++x) {
        const int m = millimetreOfColumn(x);
        if (x == 0 || m != last) {
            last = m;
            m_canvas.verticalLine(x, 1, l.stripTop(), m_grid);
            m_canvas.verticalLine(x + l.halfWidth, 1, l.stripTop(), m_grid);
            if (m % 5 == 0) {
                m_canvas.verticalLine(x + 1, 1, l.stripTop(), m_grid);
                m_canvas.verticalLine(x + l.halfWidth + 1, 1, l.stripTop(), m_grid);
            }
        }
    }
    // Rhythm strip.
    last = -1;
    for (int x = 0; x < l.traceWidth; ++x) {
        const int m = millimetreOfColumn(x);
        if (x == 0 || m != last) {
            last = m;
            m_canvas.verticalLine(x, l.stripTop(), l.plotHeight, m_grid);
            if (m % 5 == 0)
                m_canvas.verticalLine(x + 1, l.stripTop(), l.plotHeight, m_grid);
        }
    }
    for (int y = 0; y < l.plotHeight; y += 5) {
        m_canvas.horizontalLine(1, l.traceWidth, y, m_grid);
        if (y % 25 == 0)
            m_canvas.horizontalLine(1, l.traceWidth, y + 1, m_grid);
    }
}

void TraceRenderer::gridColumn(int x, int gridTop, int whiteTop, int bottom, int& lastMm, bool& majorPending,
                               int secondX)
{
    const int m = millimetreOfColumn(x);
    if (m != lastMm || majorPending) {
        if (majorPending) {
            majorPending = false;
        } else {
            lastMm = m;
            majorPending = m % 5 == 0;
        }
        m_canvas.verticalLine(x, gridTop, bottom, m_grid);
        if (secondX >= 0)
            m_canvas.verticalLine(secondX, gridTop, bottom, m_grid);
    } else {
        // A white line wipes the old trace from the column.
        m_canvas.verticalLine(x, whiteTop, bottom, kWhite);
        if (secondX >= 0)
            m_canvas.verticalLine(secondX, whiteTop, bottom, kWhite);
    }
}

void TraceRenderer::gridPoints(int x, int yFrom, int yTo, int secondX)
{
    // A dot every fifth row; rows that are multiples of 25 get a second dot below.
    const int first5 = yFrom + (5 - yFrom % 5) % 5;
    const int first25 = yFrom + (25 - yFrom % 25) % 25;
    for (const int column : {x, secondX}) {
        if (column < 0)
            continue;
        m_canvas.dots(column, first5, yTo, 5, m_grid);
        m_canvas.dots(column, first25 + 1, yTo + 1, 25, m_grid);
    }
}

SweepDrawn TraceRenderer::drawBlock()
{
    Canvas::Batch batch(m_canvas);
    const TraceLayout& l = m_layout;
    SweepState& s = m_sweep;
    const int top = l.stripTop();
    SweepDrawn drawn;
    int index = m_samples.readIndex();
    // Everything a column draws lies between the previous column and the sweep bar after it (the
    // previous column may lie to the right after the strip was drawn).
    ColumnRuns touched12;
    ColumnRuns touchedRhythm;
    const auto blockArea = [&] {
        const int height = m_canvas.size().height();
        m_blockArea = QRegion();
        touched12.addTo(m_blockArea, height, 0);
        touched12.addTo(m_blockArea, height, l.halfWidth);
        touchedRhythm.addTo(m_blockArea, height, 0);
    };

    for (int column = 0; column < kColumnsPerBlock; ++column) {
        const int x = s.col12;
        touched12.add(std::min(s.prevCol12, x), std::max(s.prevCol12, x + 1));
        touchedRhythm.add(std::min(s.prevColRhythm, s.colRhythm), std::max(s.prevColRhythm, s.colRhythm + 1));
        // Sweep bars.
        m_canvas.verticalLine(x + 1, 0, top, m_trace);
        m_canvas.verticalLine(x + l.halfWidth + 1, 0, top, m_trace);
        gridColumn(x, 1, 0, top, s.lastMm12, s.majorPending12, x + l.halfWidth);
        gridPoints(x, 0, top - 1, x + l.halfWidth);

        // Rhythm strip.
        const int xr = s.colRhythm;
        m_canvas.verticalLine(xr + 1, top, l.plotHeight, m_trace);
        gridColumn(xr, top, top, l.plotHeight, s.lastMmRhythm, s.majorPendingRhythm, -1);
        gridPoints(xr, l.plotHeight - 172, l.plotHeight - 1, -1);

        for (int k = 0; k < kLeadCount; ++k)
            s.curY[k] = l.leadY(k, m_samples.sampleOrZero(k, index));
        s.rhythmY = l.rhythmY(m_samples.sampleOrZero(s.rhythmLead, index));
        if (s.col12 == 1)
            s.prevY = s.curY; // nothing joins the end of the old sweep to the new one

        for (int k = 0; k < kLeadCount; ++k) {
            const int dx = k < kLimbLeadCount ? 0 : l.halfWidth;
            m_canvas.line(s.prevCol12 + dx, s.prevY[k], s.col12 + dx, s.curY[k], m_trace);
        }
        m_canvas.line(s.prevColRhythm, s.prevRhythmY, s.colRhythm, s.rhythmY, m_trace);

        s.prevCol12 = s.col12;
        ++s.col12;
        s.prevY = s.curY;
        s.prevColRhythm = s.colRhythm;
        ++s.colRhythm;
        s.prevRhythmY = s.rhythmY;

        if (s.colRhythm >= l.traceWidth) {
            s.col12 = s.prevCol12 = s.colRhythm = s.prevColRhythm = 1;
            drawn.wrapped = true;
            blockArea();
            return drawn;
        }
        index += LeadSamples::kSamplesPerColumn;
        ++drawn.columns;
        if (s.col12 >= l.halfWidth)
            s.col12 = s.prevCol12 = 1;
    }
    blockArea();
    return drawn;
}

void TraceRenderer::drawReview(int position, int columns)
{
    Canvas::Batch batch(m_canvas);
    const TraceLayout& l = m_layout;
    SweepState& s = m_sweep;
    const int top = l.stripTop();
    int p = position;
    s.prevCol12 = s.col12 = kReviewMargin;
    if (m_reviewDrawn)
        m_reviewDrawn();
    m_canvas.fillRect(1, 1, 1000, top, kWhite);

    for (int column = 0; column < columns; ++column) {
        const int x = s.col12;
        gridColumn(x, 1, 0, top, s.lastMm12, s.majorPending12, x + l.halfWidth);
        gridPoints(x, 0, top - 1, x + l.halfWidth);
        for (int k = 0; k < kLeadCount; ++k)
            s.curY[k] = l.leadY(k, m_samples.sampleOrZero(k, p));
        for (int k = 0; k < kLeadCount; ++k) {
            const int dx = k < kLimbLeadCount ? 0 : l.halfWidth;
            m_canvas.line(s.prevCol12 + dx, s.prevY[k], x + dx, s.curY[k], m_trace);
        }
        // p advances by 2, so one of the two remainders occurs once per second.
        if (p % 240 == 0 || p % 240 == 1) {
            const QString label = QString::asprintf("%ds", p / 240);
            m_canvas.text(s.prevCol12 - 10, 50, label, kBlack);
            m_canvas.text(s.prevCol12 + l.halfWidth - 10, 50, label, kBlack);
        }
        s.prevCol12 = x;
        s.col12 = x + 1;
        s.prevY = s.curY;
        p += 2;
    }
}

void TraceRenderer::drawLast8Seconds()
{
    Canvas::Batch batch(m_canvas);
    const int w = m_layout.traceWidth;
    const int h = m_layout.plotHeight;
    SweepState& s = m_sweep;
    const int span = w - 40;
    if (span <= 0)
        return;
    m_canvas.fillRect(1, h - 170, w, h, kWhite);

    for (int i = 0; i <= w - 41; ++i) {
        const int c = i * 200 / span;
        if (c != s.lastMmStrip || s.majorPendingStrip) {
            if (s.majorPendingStrip) {
                s.majorPendingStrip = false;
            } else {
                s.lastMmStrip = c;
                s.majorPendingStrip = c % 5 == 0;
            }
            m_canvas.verticalLine(i + 40, h - 170, h, m_grid);
        }
    }
    for (int y = h - 172 + (5 - (h - 172) % 5) % 5; y <= h - 1; y += 5) {
        m_canvas.horizontalLine(w, 40, y, m_grid);
        if (y % 25 == 0)
            m_canvas.horizontalLine(w, 40, y + 1, m_grid);
    }

    const Lead lead = s.rhythmLead;
    for (int j = 0; j < kStripSamples; ++j) {
        const int y = m_layout.rhythmY(m_samples.sampleOrZero(lead, j));
        const int x = span * j / kStripSamples;
        if (j == 0) {
            s.prevColRhythm = x;
            s.prevRhythmY = y;
        }
        m_canvas.line(s.prevColRhythm + 40, s.prevRhythmY, x + 40, y, m_trace);
        if (j % 240 == 0)
            m_canvas.text(s.prevColRhythm + 40, h - 150, QString::asprintf("%ds", j / 240), kBlack);
        s.prevColRhythm = x;
        s.prevRhythmY = y;
    }
}

} // namespace quorvex
