#include "report/reportpage.h"

#include "capture/leadsamples.h"
#include "display/canvas.h"
#include "report/reportlayout.h"
#include "report/textformat.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <vector>

namespace quorvex {

namespace {

constexpr QRgb kBlack = qRgb(0, 0, 0);
constexpr QRgb kWhite = qRgb(255, 255, 255);
// A text too wide for its room is set smaller in steps of half a point.
constexpr qreal kShrinkStep = 0.5;
// From one line of a wrapped text to the next, in sizes of its font.
constexpr qreal kLineSpacing = 1.2;

// Every text of the page is bold.
CanvasFont canvasFont(const PageFont& font)
{
    return CanvasFont{pageFaceFamily(font.face), font.points * kMillimetresPerPoint, true};
}

void line(Canvas& canvas, const QLineF& l, int penWidth, QRgb colour)
{
    canvas.stroke(l, colour, penMillimetres(penWidth));
}

// Width 1 on the lines whose coordinate is a multiple of 5 mm, the thinnest elsewhere.
void drawGrid(Canvas& canvas, const QRectF& grid, QRgb colour)
{
    const auto penFor = [](int millimetre) { return millimetre % 5 == 0 ? 1 : 0; };
    const int left = int(grid.left());
    const int right = int(grid.right());
    const int top = int(grid.top());
    const int bottom = int(grid.bottom());
    for (int x = left; x <= right; ++x)
        line(canvas, QLineF(x, top, x, bottom), penFor(x), colour);
    for (int y = top; y <= bottom; ++y)
        line(canvas, QLineF(left, y, right, y), penFor(y), colour);
}

void drawSignaturesBox(Canvas& canvas)
{
    canvas.fill(kSignaturesBox, kWhite);
    line(canvas, kSignaturesTop, 2, kBlack);
    line(canvas, kSignaturesLeft, 2, kBlack);
    // The quarter circle from the top line's start round to the left line's start.
    canvas.arc(kSignaturesCorner, 90, 90, kBlack, penMillimetres(2));
}

// A text within its room: at its size when it fits; else wrapped onto the lines above, or set
// smaller down to the page's smallest size and then cut with an ellipsis.
void drawFitted(Canvas& canvas, const PageText& text, ReportVariant variant, const QString& shown,
                const PageFont& pageFont)
{
    const QPointF at = forVariant(text.at, variant);
    const qreal room = forVariant(text.room, variant);
    CanvasFont font = canvasFont(pageFont);
    if (room <= 0 || textWidth(shown, font) <= room) {
        canvas.pageText(at, shown, font, kBlack);
        return;
    }
    if (text.fit == TextFit::WrapUpwards) {
        const QStringList lines = textLines(shown, font, room, kWrappedTextLines);
        const qreal step = font.size * kLineSpacing;
        QPointF line = at - QPointF(0, step * qreal(lines.size() - 1));
        for (const QString& l : lines) {
            canvas.pageText(line, l, font, kBlack);
            line.ry() += step;
        }
        return;
    }
    for (qreal points = pageFont.points - kShrinkStep; points >= kSmallestPoints - 1e-9;
         points -= kShrinkStep) {
        font = canvasFont(PageFont{pageFont.face, points});
        if (textWidth(shown, font) <= room)
            break;
    }
    canvas.pageText(at, elidedLine(shown, font, room), font, kBlack);
}

void drawTexts(Canvas& canvas, const ReportRequest& request, ReportVariant variant)
{
    const bool landscape = isLandscape(variant);
    const ReportTexts& t = request.texts;
    canvas.pageText(kTitleAt, QStringLiteral("Exame: ") + t.examNumber, canvasFont(kTitleFont), kBlack);

    for (const PageText& text : pageTexts()) {
        if (text.printed && !text.printed(t))
            continue;
        QString shown = QString::fromUtf8(landscape ? text.landscapeLabel : text.portraitLabel);
        if (text.value)
            shown += text.value(t);
        drawFitted(canvas, text, variant, shown, landscape ? text.landscapeFont : text.portraitFont);
    }

    for (const PageLines& block : pageLines()) {
        const CanvasFont font = canvasFont(landscape ? block.landscapeFont : block.portraitFont);
        const QStringList lines = wrappedLines(t.*block.text, font, forVariant(block.width, variant),
                                               forVariant(block.count, variant));
        QPointF at = forVariant(block.first, variant);
        for (const QString& l : lines) {
            canvas.pageText(at, l, font, kBlack);
            at.ry() += forVariant(block.step, variant);
        }
    }

    if (hasAmplitudeTable(variant)) {
        const AmplitudeTableLayout& table = amplitudeTableLayout(variant);
        const CanvasFont font = canvasFont(PageFont{PageFace::Mono, 10});
        for (int k = 0; k < kLeadCount; ++k)
            canvas.pageText(QPointF(table.firstColumnX + table.headShift + table.columnStep * k, table.headY),
                            QString::fromLatin1(kLeadNames[std::size_t(k)]), font, kBlack);
        for (int row = 0; row < kReportAmplitudeRows; ++row) {
            const qreal y = table.firstRowY + table.rowStep * row;
            canvas.pageText(QPointF(table.labelX, y),
                            QString::fromLatin1(kAmplitudeRowLabels[std::size_t(row)]), font, kBlack);
            for (int k = 0; k < kLeadCount; ++k)
                canvas.pageText(QPointF(table.firstColumnX + table.columnStep * k, y),
                                t.amplitudes[std::size_t(row)][std::size_t(k)], font, kBlack);
        }
    }

    const PageGeometry& g = pageGeometry(variant);
    const CanvasFont leadFont = canvasFont(kLeadNameFont);
    for (int k = 0; k < kLeadCount; ++k)
        canvas.pageText(g.leadNames[std::size_t(k)], QString::fromLatin1(kLeadNames[std::size_t(k)]),
                        leadFont, kBlack);
    canvas.pageText(g.rhythmName, QString::fromLatin1(kLeadNames[std::size_t(leadIndex(request.rhythmLead))]),
                    leadFont, kBlack);
}

// The logo within its rectangle, its proportions kept, centred, and at most as fine as the
// resolution it is embedded at.
void drawLogo(Canvas& canvas, const QImage& logo, const QRectF& box)
{
    if (logo.isNull())
        return;
    const QSizeF fitted = QSizeF(logo.size()).scaled(box.size(), Qt::KeepAspectRatio);
    QRectF target(QPointF(), fitted);
    target.moveCenter(box.center());
    const QSize finest = (fitted * (kLogoDotsPerInch / 25.4)).toSize();
    if (logo.width() > finest.width() || logo.height() > finest.height())
        canvas.picture(target, logo.scaled(finest, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        canvas.picture(target, logo);
}

// How many of `samples` fit between x0 and the frame's right edge, at 25 mm per second: the third
// column of a portrait page is 60 mm wide, where a lead section would run 6.7 mm past the frame
// and off the paper.
unsigned samplesWithinFrame(qreal x0, const PageGeometry& g, unsigned samples)
{
    const qreal room = (g.frame.width() - x0) * kSamplesPerSecond / 25.0;
    return std::min(samples, unsigned(std::max(0.0, std::floor(room + 1e-9))) + 1);
}

void drawTraces(Canvas& canvas, const ReportRequest& request, const PageGeometry& g)
{
    if (!request.samples)
        return;
    const qreal width = penMillimetres(1);
    const auto first = unsigned(std::max(request.reviewPosition, 0));
    for (int k = 0; k < kLeadCount; ++k) {
        const QPointF origin = g.traceOrigins[std::size_t(k)];
        drawLeadTrace(canvas, *request.samples, k, float(origin.x()), float(origin.y()), first,
                      first + samplesWithinFrame(origin.x(), g, kLeadSectionSamples), request.traceColour,
                      width);
    }
    drawLeadTrace(canvas, *request.samples, leadIndex(request.rhythmLead), float(g.rhythmOrigin.x()),
                  float(g.rhythmOrigin.y()), 0, kRhythmStripSamples, request.traceColour, width);
}

// The 1 mV calibration pulse at the start of each row, past the lead names: up from the baseline,
// 200 ms across and down again. The traces keep their places; the pulse stands over 5 mm of the
// first lead of the row, near its start.
void drawCalibrationPulses(Canvas& canvas, const ReportRequest& request, const PageGeometry& g)
{
    if (!request.samples)
        return;
    const qreal height = millimetresPerMillivolt(request.gainIndex);
    const CanvasFont leadFont = canvasFont(kLeadNameFont);
    qreal names = 0;
    for (const auto name : kLeadNames)
        names =
            std::max(names, textWidth(QString::fromLatin1(name.data(), qsizetype(name.size())), leadFont));
    for (const QPointF& origin : pulseOrigins(g)) {
        const qreal left = origin.x() + kLeadNameIndent + names + kPulseGap;
        const qreal base = origin.y() + kBaselineBelowOrigin;
        const QPointF pulse[] = {{left, base},
                                 {left, base - height},
                                 {left + kPulseWidth, base - height},
                                 {left + kPulseWidth, base}};
        canvas.polyline(pulse, kBlack, penMillimetres(1));
    }
}

} // namespace

void drawLeadTrace(Canvas& canvas, const LeadSamples& samples, int lead, float x0, float y0, unsigned first,
                   unsigned end, QRgb colour, qreal width)
{
    if (lead < 0 || lead >= kLeadCount)
        return;
    end = std::min(end, unsigned(LeadSamples::kSamplesPerLead));
    if (first >= end)
        return;
    std::vector<QPointF> points;
    points.reserve(end - first);
    for (unsigned i = first, k = 0; i < end; ++i, ++k) {
        const double h = std::clamp(1024.0 - samples.sample(lead, int(i)), 0.0, 800.0);
        const float y = float(y0 + 0.1 * h);
        const float x = x0 + float(k) * 25.0f * (1.0f / 240.0f);
        points.emplace_back(x, y);
    }
    canvas.polyline(points, colour, width);
}

void composeReportPage(Canvas& canvas, const ReportRequest& request)
{
    const ReportVariant variant = reportVariant(request.options);
    const PageGeometry& g = pageGeometry(variant);
    if (request.options.grid)
        drawGrid(canvas, g.grid, request.gridColour);
    if (isLandscape(variant))
        drawSignaturesBox(canvas);
    drawTexts(canvas, request, variant);
    canvas.rectangle(QRectF(QPointF(0, 0), g.frame), kFrameCornerRadius, kBlack, penMillimetres(2));
    for (const Separator& s : separators(variant))
        line(canvas, s.line, s.penWidth, kBlack);
    drawLogo(canvas, request.logo, g.logo);
    drawTraces(canvas, request, g);
    drawCalibrationPulses(canvas, request, g);
}

} // namespace quorvex
