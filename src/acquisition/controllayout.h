#pragma once

#include <array>
#include <optional>

namespace quorvex {

// The main-window controls that acquisition switches, in the four situations it leaves them in.
enum class ControlLayout
{
    Acquiring,
    Stop,     // acquisition stopped by the operator
    GiveUp,   // every port tried without success
    NoDevice, // start pressed with no serial device present
};

// One control's setting in a layout; an empty value leaves that property unchanged.
struct ControlSetting
{
    const char* name;
    std::optional<bool> enabled;
    std::optional<bool> visible;
};

inline constexpr int kLayoutControls = 10;

// The controls' settings for a layout. recordingAllowed: the open exam may be edited and
// recording is allowed; filterButtonWanted: the engineering panel's `ckbFiltro` is checked.
std::array<ControlSetting, kLayoutControls> controlSettings(ControlLayout layout, bool recordingAllowed,
                                                            bool filterButtonWanted);

} // namespace quorvex
