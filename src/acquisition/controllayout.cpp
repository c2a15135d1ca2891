#include "acquisition/controllayout.h"

namespace quorvex {

std::array<ControlSetting, kLayoutControls> controlSettings(ControlLayout layout, bool recordingAllowed,
                                                            bool filterButtonWanted)
{
    using O = std::optional<bool>;
    using C = MainControl;
    const O none;
    if (layout == ControlLayout::Acquiring) {
        return {{
            {C::FileMenu, false, none},
            {C::PrintReport, false, none},
            {C::PatientReport, false, false},
            {C::StopRecording, true, none},
            {C::Record, false, false},
            {C::Measure, false, false},
            {C::Table, false, false},
            {C::Gain, true, true},
            {C::Filter, true, filterButtonWanted},
            {C::SaveData, none, false},
        }};
    }
    const bool stop = layout == ControlLayout::Stop;
    const O allowed = recordingAllowed ? O(true) : none;
    return {{
        {C::FileMenu, true, none},
        {C::PrintReport, true, none},
        {C::PatientReport, true, stop ? O(true) : none},
        {C::StopRecording, false, none},
        {C::Record, allowed, allowed},
        {C::Measure, true, true},
        {C::Table, true, stop ? O(true) : none},
        {C::Gain, false, false},
        {C::Filter, false, false},
        {C::SaveData, none, true},
    }};
}

} // namespace quorvex
