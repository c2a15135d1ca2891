#pragma once

#include "devsim/devicesimulator.h"

#include <QByteArray>
#include <QStringList>

#include <optional>
#include <vector>

namespace quorvex {

SimOptions optionsFrom(const QStringList& args);

// The frames of a run and the bytes that went on the wire.
struct Stream
{
    std::vector<GeneratedFrame> frames;
    std::vector<std::uint8_t> bytes;
};

Stream generate(DeviceSimulator& sim, int frames);

// One row of a truth file: frame indexes; no P wave for a premature ventricular beat.
struct TruthRow
{
    int beat = 0;
    std::optional<int> pOn;
    std::optional<int> pEnd;
    int qrsOn = 0;
    int sEnd = 0;
    int tOn = 0;
    int tEnd = 0;
    int r = 0;

    bool operator==(const TruthRow&) const = default;
};

// The rows of a truth file; fails the test when the file is malformed.
std::vector<TruthRow> parseTruth(const QByteArray& csv);

// A run at 20 mm/mV (the finest steps) with its truth, and the heart's own signal (mV) before the
// device adds its noise.
struct Recording
{
    Stream stream;
    std::vector<TruthRow> truth;
    std::vector<IndependentLeads> heart;

    int at(int frame, Lead lead) const { return stream.frames[std::size_t(frame)].content.samples[lead]; }
    int at(int frame, int lead) const { return stream.frames[std::size_t(frame)].content.samples[lead]; }
    // Baseline of a beat: the mean of its PR segment.
    double baseline(const TruthRow& row, int lead) const;
};

constexpr double kCountsPerMv = 200.0;

// Records seconds of a run with the options args (at 20 mm/mV); fails the test when the heart alone
// gives another truth or the run has fewer than a beat each 1.2 s.
Recording record(const QStringList& args, int seconds = 20);

} // namespace quorvex
