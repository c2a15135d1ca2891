#include "truthfile.h"

#include <cmath>

namespace quorvex {

QByteArray truthCsv(const std::vector<BeatTimes>& beats, long long frames)
{
    QByteArray csv = "beat,p_on,p_end,qrs_on,s_end,t_on,t_end,r\n";
    auto frame = [](double seconds) { return std::llround(seconds * kSamplesPerSecond); };
    int number = 0;
    for (const BeatTimes& b : beats) {
        if (b.start() < 0.0 || frame(b.tEnd) >= frames)
            continue;
        csv += QByteArray::number(++number);
        csv += ',';
        if (b.pWave)
            csv += QByteArray::number(frame(b.pOn));
        csv += ',';
        if (b.pWave)
            csv += QByteArray::number(frame(b.pEnd));
        for (double t : {b.qrsOn, b.sEnd, b.tOn, b.tEnd, b.r}) {
            csv += ',';
            csv += QByteArray::number(frame(t));
        }
        csv += '\n';
    }
    return csv;
}

} // namespace quorvex
