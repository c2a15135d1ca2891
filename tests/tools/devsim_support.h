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

} // namespace quorvex
