#pragma once

#include <cstdint>

namespace quorvex {

// The two status bytes of the latest committed frame, kept until the next one overwrites them.
// A set electrode bit means that electrode has no contact.
struct DeviceStatus
{
    std::uint8_t statusA = 0;
    std::uint8_t statusB = 0;
    // A frame has been committed since the status was last cleared: until then the bytes say
    // nothing about the device.
    bool reported = false;

    bool raOff() const { return statusA & 0x40; }
    bool laOff() const { return statusA & 0x20; }
    bool llOff() const { return statusA & 0x10; }
    bool v1Off() const { return statusA & 0x08; }
    bool v2Off() const { return statusA & 0x04; }
    bool v3Off() const { return statusA & 0x02; }
    bool v4Off() const { return statusA & 0x01; }
    bool v5Off() const { return statusB & 0x80; }
    bool v6Off() const { return statusB & 0x40; }
    // 0 = 5 mm/mV, 1 = 10 mm/mV, 2 or 3 = 20 mm/mV.
    int gainCode() const { return (statusB >> 4) & 0x03; }
    int gainMmPerMv() const { return gainCode() == 0 ? 5 : gainCode() == 1 ? 10 : 20; }
    bool filterOn() const { return statusB & 0x02; }
};

} // namespace quorvex
