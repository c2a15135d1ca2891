#include "ludbrecord.h"

#include "acquisition/capturepipeline.h"
#include "capture/leadsamples.h"
#include "delineation/signalfilters.h"
#include "devsim/frameencoder.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

namespace quorvex::scoring {

namespace {

constexpr const char* kLeadSuffixes[12] = {"i",  "ii", "iii", "avr", "avl", "avf",
                                           "v1", "v2", "v3",  "v4",  "v5",  "v6"};
constexpr double kTo240 = 240.0 / 500.0;

bool readAnnotations(const QString& path, std::vector<MarkedWave>& waves, QString& error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot open %1").arg(path);
        return false;
    }
    const QByteArray b = f.readAll();
    const auto word = [&b](qsizetype i) {
        return int(std::uint8_t(b[i])) | (int(std::uint8_t(b[i + 1])) << 8);
    };
    long long time = 0;
    MarkedWave pending;
    bool haveOnset = false, havePeak = false;
    for (qsizetype i = 0; i + 1 < b.size();) {
        const int w = word(i);
        i += 2;
        if (w == 0)
            break;
        const int code = w >> 10;
        const int step = w & 0x3FF;
        if (code == 59) { // SKIP: a 32-bit step, high half first
            if (i + 3 >= b.size())
                break;
            time += (static_cast<long long>(word(i)) << 16) | word(i + 2);
            i += 4;
            continue;
        }
        if (code >= 60 && code <= 62)
            continue;
        if (code == 63) {
            i += step + (step & 1);
            continue;
        }
        time += step;
        if (code == 39) {
            pending = MarkedWave();
            pending.on = double(time);
            haveOnset = true;
            havePeak = false;
        } else if (code == 24 || code == 1 || code == 27) {
            pending.type = code == 24 ? 'p' : code == 1 ? 'N' : 't';
            pending.peak = double(time);
            havePeak = haveOnset;
        } else if (code == 40) {
            if (haveOnset && havePeak) {
                pending.end = double(time);
                waves.push_back(pending);
            }
            haveOnset = havePeak = false;
        }
    }
    return true;
}

double median(std::vector<double> v)
{
    return medianOf(std::move(v));
}

} // namespace

bool readLudbRecord(const QString& folder, const QString& name, LudbRecord& record, QString& error)
{
    record = LudbRecord();
    record.name = name;
    QFile header(folder + QLatin1Char('/') + name + QStringLiteral(".hea"));
    if (!header.open(QIODevice::ReadOnly | QIODevice::Text)) {
        error = QStringLiteral("cannot open %1").arg(header.fileName());
        return false;
    }
    const QStringList lines = QString::fromLatin1(header.readAll()).split(QLatin1Char('\n'));
    const QStringList first = lines.value(0).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (first.size() < 4 || first[1] != QLatin1String("12") || first[2] != QLatin1String("500")) {
        error = QStringLiteral("%1: not a 12-lead record at 500 samples per second").arg(name);
        return false;
    }
    const int frames = first[3].toInt();
    std::array<double, 12> gain{}, baseline{};
    static const QRegularExpression gainPattern(QStringLiteral("^([-0-9.]+)(?:\\(([-0-9]+)\\))?"));
    for (int k = 0; k < 12; ++k) {
        const QStringList cells = lines.value(1 + k).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QRegularExpressionMatch m = gainPattern.match(cells.value(2));
        if (cells.size() < 3 || !m.hasMatch()) {
            error = QStringLiteral("%1: bad signal line %2").arg(name).arg(k + 1);
            return false;
        }
        gain[std::size_t(k)] = m.captured(1).toDouble();
        baseline[std::size_t(k)] = m.captured(2).toDouble();
        if (gain[std::size_t(k)] == 0.0)
            gain[std::size_t(k)] = 200.0;
    }
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1String("#Rhythm:"))) {
            record.rhythm = line.mid(8).trimmed();
            record.fibrillation =
                record.rhythm.contains(QLatin1String("fibrillation"), Qt::CaseInsensitive) ||
                record.rhythm.contains(QLatin1String("flutter"), Qt::CaseInsensitive);
        }
    }
    QFile data(folder + QLatin1Char('/') + name + QStringLiteral(".dat"));
    if (!data.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot open %1").arg(data.fileName());
        return false;
    }
    const QByteArray bytes = data.readAll();
    if (bytes.size() < qsizetype(frames) * 24) {
        error = QStringLiteral("%1: signal file too short").arg(name);
        return false;
    }
    for (int k = 0; k < 12; ++k)
        record.mv[std::size_t(k)].resize(std::size_t(frames));
    for (int i = 0; i < frames; ++i) {
        for (int k = 0; k < 12; ++k) {
            const qsizetype at = (qsizetype(i) * 12 + k) * 2;
            const auto v = std::int16_t(std::uint16_t(std::uint8_t(bytes[at])) |
                                        (std::uint16_t(std::uint8_t(bytes[at + 1])) << 8));
            record.mv[std::size_t(k)][std::size_t(i)] = (v - baseline[std::size_t(k)]) / gain[std::size_t(k)];
        }
    }
    for (int k = 0; k < 12; ++k) {
        if (!readAnnotations(folder + QLatin1Char('/') + name + QLatin1Char('.') +
                                 QLatin1String(kLeadSuffixes[k]),
                             record.marked[std::size_t(k)], error))
            return false;
    }
    return true;
}

std::vector<BeatPoints> referenceBeats(const LudbRecord& record)
{
    struct Qrs
    {
        double centre;
        MarkedWave wave;
    };
    std::vector<Qrs> all;
    for (const auto& lead : record.marked) {
        for (const MarkedWave& w : lead) {
            if (w.type == 'N')
                all.push_back({0.5 * (w.on + w.end), w});
        }
    }
    std::sort(all.begin(), all.end(), [](const Qrs& a, const Qrs& b) { return a.centre < b.centre; });
    // QRS marks of different leads closer than 100 ms in a row are one beat.
    std::vector<std::vector<MarkedWave>> groups;
    double last = -1e9;
    for (const Qrs& q : all) {
        if (groups.empty() || q.centre - last > 50.0)
            groups.emplace_back();
        groups.back().push_back(q.wave);
        last = q.centre;
    }
    struct Beat
    {
        double qrsOn, qrsEnd;
        std::vector<double> points[kFiducials];
    };
    std::vector<Beat> beats;
    for (const auto& g : groups) {
        Beat b;
        for (const MarkedWave& w : g) {
            b.points[QrsOn].push_back(w.on);
            b.points[QrsEnd].push_back(w.end);
            b.points[RPeak].push_back(w.peak);
        }
        b.qrsOn = median(b.points[QrsOn]);
        b.qrsEnd = median(b.points[QrsEnd]);
        beats.push_back(std::move(b));
    }
    // Each P wave belongs to the beat whose QRS follows it, each T wave to the beat before it.
    for (const auto& lead : record.marked) {
        for (const MarkedWave& w : lead) {
            if (w.type == 'p') {
                for (Beat& b : beats) {
                    if (b.qrsOn >= w.end - 10.0 && b.qrsOn - w.end < 250.0) {
                        b.points[POn].push_back(w.on);
                        b.points[PEnd].push_back(w.end);
                        break;
                    }
                }
            } else if (w.type == 't') {
                for (auto it = beats.rbegin(); it != beats.rend(); ++it) {
                    if (it->qrsEnd <= w.on + 10.0) {
                        if (w.on - it->qrsEnd < 250.0) {
                            it->points[TOn].push_back(w.on);
                            it->points[TEnd].push_back(w.end);
                        }
                        break;
                    }
                }
            }
        }
    }
    std::vector<BeatPoints> out;
    for (const Beat& b : beats) {
        BeatPoints p;
        p.fibrillation = record.fibrillation;
        for (int k = 0; k < kFiducials; ++k) {
            if (!b.points[k].empty())
                p.at[std::size_t(k)] = median(b.points[k]) * kTo240;
        }
        // The marks begin with a QRS: the P wave of the first beat was not marked.
        p.pUnknown = out.empty() && !p.at[POn];
        out.push_back(p);
    }
    return out;
}

std::vector<double> resampleTo240(const std::vector<double>& x)
{
    const int n = int(x.size());
    if (n == 0)
        return {};
    const int m = int(std::floor((n - 1) * kTo240)) + 1;
    constexpr double kCutoff = 108.0 / 500.0; // cycles per input sample
    constexpr int kHalf = 24;
    std::vector<double> y(static_cast<std::size_t>(m));
    for (int j = 0; j < m; ++j) {
        const double u = j / kTo240;
        double sum = 0.0, weights = 0.0;
        for (int i = int(std::ceil(u - kHalf)); i <= int(std::floor(u + kHalf)); ++i) {
            const double tau = u - i;
            const double arg = 2.0 * kCutoff * tau;
            const double sinc =
                arg == 0.0 ? 1.0 : std::sin(std::numbers::pi * arg) / (std::numbers::pi * arg);
            const double window = 0.42 + 0.5 * std::cos(std::numbers::pi * tau / kHalf) +
                                  0.08 * std::cos(2.0 * std::numbers::pi * tau / kHalf);
            const double h = sinc * window;
            sum += h * x[std::size_t(std::clamp(i, 0, n - 1))];
            weights += h;
        }
        y[std::size_t(j)] = sum / weights;
    }
    return y;
}

void buildRecording(const LudbRecord& record, CapturePipeline& capture, int countsPerMillivolt)
{
    std::array<std::vector<double>, 12> leads;
    for (int k = 0; k < 12; ++k)
        leads[std::size_t(k)] = resampleTo240(record.mv[std::size_t(k)]);
    const FrameEncoder encoder(FrameVariant::Tilde);
    capture.decoder().setVariant(FrameVariant::Tilde);
    capture.beginRecording();
    std::vector<std::uint8_t> stream;
    std::uint8_t frame[FrameEncoder::kMaxFrameBytes];
    for (std::size_t i = 0; i < leads[0].size(); ++i) {
        FrameContent c;
        c.statusB = 0x10; // gain 10 mm/mV
        for (int k = 0; k < 12; ++k)
            c.samples[k] =
                int(std::clamp(std::lround(leads[std::size_t(k)][i] * countsPerMillivolt) + 512L, 0L, 1023L));
        const std::size_t bytes = encoder.encode(c, false, frame);
        // The history keeps one byte less than its size: the recording is what fits from the start.
        if (stream.size() + bytes > std::size_t(LeadSamples::kHistorySize - 2))
            break;
        stream.insert(stream.end(), frame, frame + bytes);
    }
    capture.feed(stream.data(), stream.size());
    capture.finishRecording();
}

} // namespace quorvex::scoring
