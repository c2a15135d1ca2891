#include "display/review.h"

#include "capture/leadsamples.h"
#include "display/tracerenderer.h"

#include <algorithm>

namespace quorvex {

Review::Review(TraceRenderer& renderer, const LeadSamples& samples) : m_renderer(renderer), m_samples(samples)
{}

int Review::extent(int count, int halfWidth)
{
    return count - 2 * halfWidth;
}

int Review::columns(int halfWidth, bool printPanelShown)
{
    return printPanelShown ? TraceRenderer::kPrintReviewColumns : halfWidth - TraceRenderer::kReviewMargin;
}

ReviewBar Review::showRecording(bool printPanelShown)
{
    ReviewBar bar;
    const int n = extent(m_samples.count(), m_renderer.layout().halfWidth);
    if (n > 0) {
        bar = {true, n, n};
        drawFrom(n, printPanelShown);
    }
    drawStrip();
    return bar;
}

ReviewBar Review::resume(int position, bool printPanelShown)
{
    const ReviewBar bar = barAt(position);
    if (bar.visible)
        drawFrom(bar.position, printPanelShown);
    return bar;
}

ReviewBar Review::barAt(int position) const
{
    const int n = extent(m_samples.count(), m_renderer.layout().halfWidth);
    if (n <= 0)
        return {};
    return {true, n, std::clamp(position, 0, n)};
}

void Review::drawFrom(int position, bool printPanelShown)
{
    if (m_measuring)
        return;
    m_renderer.drawReview(position, std::max(0, columns(m_renderer.layout().halfWidth, printPanelShown)));
}

void Review::drawStrip()
{
    m_renderer.drawLast8Seconds();
}

} // namespace quorvex
