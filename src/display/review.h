#pragma once

namespace quorvex {

class LeadSamples;
class TraceRenderer;

// What the review scroll bar under the traces shows: its maximum is the review's extent, its
// position the sample index of the first column drawn.
struct ReviewBar
{
    bool visible = false;
    int maximum = 0;
    int position = 0;

    bool operator==(const ReviewBar&) const = default;
};

// The rules of the review of a recording and of the last-eight-seconds strip, on the live picture:
// how far the recording can be scrolled, how many columns are drawn, and what is drawn when a
// recording is shown. The window only applies the bar it is given and shows the picture.
class Review
{
public:
    Review(TraceRenderer& renderer, const LeadSamples& samples);

    // Samples beyond two half widths: the scroll range, shown only when above 0.
    static int extent(int count, int halfWidth);
    // Columns of a review: 350 while the print panel shows, else the half width less the margin.
    static int columns(int halfWidth, bool printPanelShown);

    // While measurement mode is on the review is neither drawn nor scrolled.
    void setMeasuring(bool measuring) { m_measuring = measuring; }
    bool measuring() const { return m_measuring; }

    // Showing a recording: the bar at the end of the recording and the review drawn from there when
    // there is more than fits, then the strip.
    ReviewBar showRecording(bool printPanelShown);
    // Leaving measurement mode: the extent follows the recording, the position stays; no strip.
    ReviewBar resume(int position, bool printPanelShown);
    // The bar for the recording with the position kept, without drawing.
    ReviewBar barAt(int position) const;
    // The review from a position of the scroll bar, as the operator moves it.
    void drawFrom(int position, bool printPanelShown);
    // The first eight seconds of the rhythm lead in the strip (the engineering panel's button).
    void drawStrip();

private:
    TraceRenderer& m_renderer;
    const LeadSamples& m_samples;
    bool m_measuring = false;
};

} // namespace quorvex
