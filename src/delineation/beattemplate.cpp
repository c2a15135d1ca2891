#include "delineation/beattemplate.h"

#include <algorithm>

namespace quorvex {

BeatTemplate::BeatTemplate(const std::array<const Signal*, kLeadCount>& leads,
                           const std::array<const std::vector<std::uint8_t>*, kLeadCount>& clipped,
                           const std::vector<TemplateBeat>& beats, int before, int after)
    : m_before(before), m_after(after)
{
    const int len = length();
    // An offset is valid when at least a third of the beats reach it (one beat alone counts).
    std::vector<int> support(std::size_t(len), 0);
    for (const TemplateBeat& b : beats) {
        for (int o = std::max(b.from, -before); o <= std::min(b.to, after); ++o)
            ++support[std::size_t(o + before)];
    }
    const int needed = std::max(1, int(beats.size() + 2) / 3);
    m_firstValid = m_lastValid = before;
    while (m_firstValid > 0 && support[std::size_t(m_firstValid) - 1] >= needed)
        --m_firstValid;
    while (m_lastValid + 1 < len && support[std::size_t(m_lastValid) + 1] >= needed)
        ++m_lastValid;

    std::vector<double> values;
    values.reserve(beats.size());
    for (int k = 0; k < kLeadCount; ++k) {
        const Signal* x = leads[std::size_t(k)];
        if (!x)
            continue;
        m_hasLead[std::size_t(k)] = true;
        const auto& clip = *clipped[std::size_t(k)];
        Signal& t = m_leads[std::size_t(k)];
        t.assign(std::size_t(len), 0.0);
        const int n = int(x->size());
        double last = 0.0;
        bool any = false;
        for (int j = m_firstValid; j <= m_lastValid; ++j) {
            const int o = j - before;
            values.clear();
            for (const TemplateBeat& b : beats) {
                const int i = b.anchor + o;
                if (o < b.from || o > b.to || i < 0 || i >= n || clip[std::size_t(i)])
                    continue;
                values.push_back((*x)[std::size_t(i)]);
            }
            // A sample no beat gives (clipped in all of them) keeps the value before it.
            if (!values.empty()) {
                last = medianOf(values);
                any = true;
            }
            t[std::size_t(j)] = last;
        }
        if (!any) {
            m_hasLead[std::size_t(k)] = false;
            continue;
        }
        for (int j = 0; j < m_firstValid; ++j)
            t[std::size_t(j)] = t[std::size_t(m_firstValid)];
        for (int j = m_lastValid + 1; j < len; ++j)
            t[std::size_t(j)] = t[std::size_t(m_lastValid)];
    }
}

} // namespace quorvex
