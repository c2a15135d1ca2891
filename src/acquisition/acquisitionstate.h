#pragma once

#include <QString>

#include <cstdint>

namespace quorvex {

// The state of the device link, one instance for the whole run.
struct AcquisitionState
{
    static constexpr int kFoundFrames = 50;
    static constexpr int kWatchdogTicks = 200;

    // Acquisition is switched on (start pressed and not yet stopped).
    bool acquiring = false;
    // The link was confirmed since acquisition was last switched on; cleared by a stop.
    bool deviceAnswered = false;
    // A confirmed device was lost and every port tried: acquisition is off, and the link listens
    // on the ports for the device to answer again.
    bool reconnecting = false;
    // The current port's confirmation has been shown; during the start procedure, the port was found.
    bool linkReported = false;
    // Device-list index being probed.
    int probeIndex = 0;
    // Frames still to be seen before the link counts as confirmed.
    int foundCountdown = 0;
    // Acquisition ticks left before the port counts as silent.
    int watchdog = 0;
    // Number of the port on which the device was last confirmed (settings key `Serial`).
    int devicePort = 1;
    // The device's answer to the start command, from "AND" onward.
    QString identification;
    // Five characters of the identification's fifth word when it begins with 'N', else blanks:
    // the device's serial number, as the About window shows it.
    QString serialNumber;
};

} // namespace quorvex
