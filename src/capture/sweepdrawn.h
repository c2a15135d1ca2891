#pragma once

namespace quorvex {

// What one block of the live sweep did to the capture store's sweep: how many columns it moved on
// through the lead arrays (two samples each), and whether the rhythm sweep wrapped, after which the
// lead arrays start afresh.
struct SweepDrawn
{
    int columns = 0;
    bool wrapped = false;

    bool operator==(const SweepDrawn&) const = default;
};

} // namespace quorvex
