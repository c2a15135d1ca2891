#pragma once

#include "measurement/measurementset.h"

#include <QJsonObject>

namespace quorvex::cli {

// A measurement's texts as `measure` prints them: "intervals", "amplitudes" (four rows of twelve
// cells) and "st", each as the measured-values window shows it.
QJsonObject measurementResultsJson(const MeasurementSet& set);

} // namespace quorvex::cli
