#pragma once

#include <QString>

namespace quorvex {

// The number of a serial port from its name: "COM3" gives 3; elsewhere the trailing number of
// the device name ("ttyUSB0" gives 0, "/dev/pts/5" gives 5); -1 when the name ends in no number.
int serialPortNumber(const QString& name);

} // namespace quorvex
