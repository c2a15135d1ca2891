#include "app/core/examcontrols.h"

namespace quorvex {

namespace {

using C = MainControl;
constexpr std::optional<bool> kKeep = std::nullopt;

constexpr std::array<ControlSetting, 8> kEcg = {{
    {C::Table, kKeep, true},
    {C::PatientReport, kKeep, true},
    {C::StopRecording, kKeep, true},
    {C::Record, kKeep, true},
    {C::Measure, true, kKeep},
    {C::Gain, false, false},
    {C::Filter, false, false},
    {C::SaveData, kKeep, true},
}};

} // namespace

std::array<ControlSetting, 6> clinicalEditingSettings(bool on, bool recordingAllowed, bool filterButtonWanted)
{
    return {{
        {C::Record, on && recordingAllowed, kKeep},
        {C::RestartMeasurement, on, kKeep},
        {C::UndoMeasurement, on, kKeep},
        {C::Gain, on, on},
        {C::Filter, on, filterButtonWanted ? std::optional<bool>(on) : kKeep},
        {C::SaveData, kKeep, on},
    }};
}

std::span<const ControlSetting> ecgButtonSettings()
{
    return kEcg;
}

} // namespace quorvex
