#include "app/core/examcontrols.h"

namespace quorvex {

namespace {

constexpr std::optional<bool> kKeep = std::nullopt;

constexpr std::array<ControlSetting, 8> kEcg = {{
    {"BitBtn1", kKeep, true},      // "Tabela"
    {"SpeedButton4", kKeep, true}, // "Laudo Paciente"
    {"SpeedButton5", kKeep, true}, // "Parar registro"
    {"SpeedButton6", kKeep, true}, // "Registra ECG"
    {"SpeedButton9", true, kKeep}, // "Medições"
    {"sBitBtn5", false, false},    // "Ganho"
    {"sBitBtn6", false, false},    // "Filtro"
    {"sBitBtn7", kKeep, true},     // "Salva Dados"
}};

} // namespace

std::array<ControlSetting, 6> clinicalEditingSettings(bool on, bool recordingAllowed, bool filterButtonWanted)
{
    return {{
        {"SpeedButton6", on && recordingAllowed, kKeep},                        // "Registra ECG"
        {"sBitBtn1", on, kKeep},                                                // "Reiniciar medições "
        {"sBitBtn2", on, kKeep},                                                // "Desfazer  medição"
        {"sBitBtn5", on, on},                                                   // "Ganho"
        {"sBitBtn6", on, filterButtonWanted ? std::optional<bool>(on) : kKeep}, // "Filtro"
        {"sBitBtn7", kKeep, on},                                                // "Salva Dados"
    }};
}

std::span<const ControlSetting> ecgButtonSettings()
{
    return kEcg;
}

} // namespace quorvex
