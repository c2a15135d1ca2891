#pragma once

#include <QString>

#include <array>

namespace quorvex {

// What the status bar shows of the device's own report, every two seconds.
struct StatusReport
{
    // The nine electrode panels, in the order RA, LA, LL, V1 .. V6.
    static constexpr int kElectrodePanels = 9;

    // The device has reported since acquisition was started; until it has, the panels show no
    // contact state and the texts are empty.
    bool deviceReported = false;
    // True where the electrode has no contact (the panel is red).
    std::array<bool, kElectrodePanels> electrodeOff{};
    QString gainText;   // "Ganho : 10mm/mV"
    QString filterText; // "Filtro : Ligado"
    int statusByte = 0; // status byte B, shown in decimal (blank until the device reported)
};

} // namespace quorvex
