#pragma once

#include "acquisition/controllayout.h"

#include <array>
#include <span>

namespace quorvex {

// The main window's exam buttons when the clinical fields of the patient window are switched on or
// off (setClinicalEditing). recordingAllowed: the open exam may be recorded (its
// `RecordingAllowed`); filterButtonWanted: the engineering panel's "Filtro" box is checked.
std::array<ControlSetting, 6> clinicalEditingSettings(bool on, bool recordingAllowed,
                                                      bool filterButtonWanted);

// "ECG" of the patient window: the main window's buttons for recording and measuring.
std::span<const ControlSetting> ecgButtonSettings();

} // namespace quorvex
