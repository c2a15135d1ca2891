#pragma once

#include "capture/leadset.h"
#include "delineation/signalfilters.h"

#include <array>
#include <cstdint>
#include <vector>

namespace quorvex {

// One beat as it enters a template: the sample it is aligned at, and the offsets from it that
// belong to it (beyond them lie the QRS complexes of its neighbours or the ends of the recording).
struct TemplateBeat
{
    int anchor = 0;
    int from = 0; // first offset, negative
    int to = 0;   // last offset
};

// The median beat of beats of one shape: for every lead and every offset from the anchor, the
// median of the beats that reach that offset. Noise, fibrillation waves and waves that do not
// keep their time to the QRS fade in it; the waves of the beat stay where they are.
class BeatTemplate
{
public:
    // `leads`: the baseline-corrected leads, null for a lead without signal; `clipped`: their
    // samples at a rail, which no median takes.
    BeatTemplate(const std::array<const Signal*, kLeadCount>& leads,
                 const std::array<const std::vector<std::uint8_t>*, kLeadCount>& clipped,
                 const std::vector<TemplateBeat>& beats, int before, int after);

    int before() const { return m_before; }
    int length() const { return m_before + m_after + 1; }
    bool hasLead(int k) const { return m_hasLead[std::size_t(k)]; }
    // Samples at index 0 .. length() - 1; the anchor is at index before(). Outside the valid span
    // the nearest valid value is repeated.
    const Signal& lead(int k) const { return m_leads[std::size_t(k)]; }
    // The indexes enough beats reach, around the anchor.
    int firstValid() const { return m_firstValid; }
    int lastValid() const { return m_lastValid; }

private:
    int m_before;
    int m_after;
    std::array<Signal, kLeadCount> m_leads;
    std::array<bool, kLeadCount> m_hasLead{};
    int m_firstValid = 0;
    int m_lastValid = 0;
};

} // namespace quorvex
