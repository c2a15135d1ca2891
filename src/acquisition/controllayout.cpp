#include "acquisition/controllayout.h"

namespace quorvex {

std::array<ControlSetting, kLayoutControls> controlSettings(ControlLayout layout, bool recordingAllowed,
                                                            bool filterButtonWanted)
{
    using O = std::optional<bool>;
    const O none;
    if (layout == ControlLayout::Acquiring) {
        return {{
            {"Arquivo1", false, none},
            {"SpeedButton3", false, none},
            {"SpeedButton4", false, false},
            {"SpeedButton5", true, none},
            {"SpeedButton6", false, false},
            {"SpeedButton9", false, false},
            {"BitBtn1", false, false},
            {"sBitBtn5", true, true},
            {"sBitBtn6", true, filterButtonWanted},
            {"sBitBtn7", none, false},
        }};
    }
    const bool stop = layout == ControlLayout::Stop;
    const O allowed = recordingAllowed ? O(true) : none;
    return {{
        {"Arquivo1", true, none},
        {"SpeedButton3", true, none},
        {"SpeedButton4", true, stop ? O(true) : none},
        {"SpeedButton5", false, none},
        {"SpeedButton6", allowed, allowed},
        {"SpeedButton9", true, true},
        {"BitBtn1", true, stop ? O(true) : none},
        {"sBitBtn5", false, false},
        {"sBitBtn6", false, false},
        {"sBitBtn7", none, true},
    }};
}

} // namespace quorvex
