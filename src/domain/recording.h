#pragma once

#include <QByteArray>

namespace quorvex::domain {

// The raw bytes the device sent for one exam, oldest first: the history the leads are decoded from.
struct Recording
{
    // The history keeps the last 40000 bytes (8.33 s).
    static constexpr int kMaxBytes = 40000;

    QByteArray bytes;

    bool operator==(const Recording&) const = default;
};

} // namespace quorvex::domain
