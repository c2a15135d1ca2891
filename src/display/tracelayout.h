#pragma once

#include "capture/leadset.h"

#include <algorithm>
#include <array>

namespace quorvex {

// Pixel geometry of the main window's drawing area, recomputed on every resize.
struct TraceLayout
{
    static constexpr int kStripHeight = 170; // the rhythm strip: the bottom 170 px

    int plotHeight = 0; // bottom of the drawing area
    int traceWidth = 0; // width of the drawing area (the left edge of the right-hand panel)
    int halfWidth = 0;  // width of each of the two lead columns
    int rowStep = 0;
    std::array<int, 7> rowBase{}; // rows 1..6; [0] unused

    // clientHeight of the window, traceWidth, and the height of the limb-lead label column.
    static TraceLayout compute(int clientHeight, int traceWidth, int labelColumnHeight)
    {
        TraceLayout l;
        l.plotHeight = clientHeight - 5;
        l.traceWidth = traceWidth;
        l.halfWidth = traceWidth / 2;
        l.rowStep = (labelColumnHeight - 177) / 7;
        for (int j = 1; j <= 6; ++j)
            l.rowBase[j] = l.rowStep * j;
        return l;
    }

    int stripTop() const { return plotHeight - kStripHeight; }

    // Pixel row of sample s of lead k in its row of the twelve-lead area.
    int leadY(int k, int s) const
    {
        return std::clamp((1024 - s) / 2 + rowBase[(k % 6) + 1] - 200, 1, stripTop());
    }
    int leadY(Lead lead, int s) const { return leadY(leadIndex(lead), s); }
    // Pixel row of sample s in the rhythm strip.
    int rhythmY(int s) const { return std::clamp((1024 - s) / 2 + plotHeight - 350, stripTop(), plotHeight); }
};

} // namespace quorvex
