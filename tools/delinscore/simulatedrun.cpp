#include "simulatedrun.h"

#include "acquisition/capturepipeline.h"
#include "devsim/devicesimulator.h"

#include <QList>

#include <cmath>

namespace quorvex::scoring {

bool simulate(const QStringList& options, double seconds, CapturePipeline& capture, QByteArray& truth,
              QString& error)
{
    SimOptions o;
    if (!parseSimOptions(options + QStringList{QStringLiteral("--tilde")}, o, error))
        return false;
    DeviceSimulator sim(o);
    sim.recordTruth();
    capture.decoder().setVariant(FrameVariant::Tilde);
    capture.beginRecording();
    std::vector<std::uint8_t> stream;
    std::uint8_t frame[FrameEncoder::kMaxFrameBytes];
    const long long frames = std::llround(seconds * 240.0);
    for (long long i = 0; i < frames; ++i) {
        const std::size_t n = sim.nextFrame(frame);
        stream.insert(stream.end(), frame, frame + n);
    }
    capture.feed(stream.data(), stream.size());
    capture.finishRecording();
    if (capture.samples().count() != frames) {
        error = QStringLiteral("the recording holds %1 of the %2 frames")
                    .arg(capture.samples().count())
                    .arg(frames);
        return false;
    }
    truth = sim.truthCsv();
    return true;
}

std::vector<BeatPoints> truthBeats(const QByteArray& csv, bool fibrillation)
{
    std::vector<BeatPoints> beats;
    const QList<QByteArray> lines = csv.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> c = lines[i].split(',');
        if (c.size() != 8)
            continue;
        BeatPoints b;
        b.fibrillation = fibrillation;
        const Fiducial order[7] = {POn, PEnd, QrsOn, QrsEnd, TOn, TEnd, RPeak};
        for (int k = 0; k < 7; ++k) {
            bool ok = false;
            const double v = c[k + 1].toDouble(&ok);
            if (ok)
                b.at[std::size_t(order[k])] = v;
        }
        beats.push_back(b);
    }
    return beats;
}

} // namespace quorvex::scoring
