#pragma once

#include "fiducials.h"

#include <QString>

#include <array>
#include <vector>

namespace quorvex {
class CapturePipeline;
}

namespace quorvex::scoring {

// One wave a cardiologist marked on one lead: its onset, peak and end, in samples at 500 per second.
struct MarkedWave
{
    char type = 0; // 'p', 'N' (QRS) or 't'
    double on = 0.0;
    double peak = 0.0;
    double end = 0.0;
};

// A record of the Lobachevsky University Electrocardiography Database (WFDB format): twelve leads
// at 500 samples per second in millivolts and the waves marked on each lead.
struct LudbRecord
{
    static constexpr double kSamplesPerSecond = 500.0;

    QString name;
    std::array<std::vector<double>, 12> mv;
    std::array<std::vector<MarkedWave>, 12> marked;
    QString rhythm;
    // Atrial fibrillation or flutter: no P wave is marked.
    bool fibrillation = false;
};

// Reads record `name` (e.g. "101") of the folder; false with the reason when it cannot.
bool readLudbRecord(const QString& folder, const QString& name, LudbRecord& record, QString& error);

// The reference beats at 240 samples per second: each point the median over the leads that mark it.
std::vector<BeatPoints> referenceBeats(const LudbRecord& record);

// The recording the program would hold of the record: every lead resampled to 240 per second,
// at `countsPerMillivolt` around 512 and clipped to the device's 10 bits, framed as the device frames
// it ('~' variant) and decoded as acquisition does, from its first sample for as many frames as the
// history keeps.
void buildRecording(const LudbRecord& record, CapturePipeline& capture, int countsPerMillivolt = 100);

// One lead resampled from 500 to 240 samples per second through a windowed-sinc low-pass at 108 Hz.
std::vector<double> resampleTo240(const std::vector<double>& x500);

} // namespace quorvex::scoring
