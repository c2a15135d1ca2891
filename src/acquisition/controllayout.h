#pragma once

#include <array>
#include <optional>

namespace quorvex {

// The main window's controls that the program switches on and off, shows and hides as a whole:
// when acquisition starts and stops, when measurement mode is entered and left, and when the
// open exam may or may not be changed. The window gives each its widget or menu entry.
enum class MainControl
{
    FileMenu,             // the menu bar's "Sair" menu
    CaptureAction,        // "Captura ECG", the start/stop entry of the hidden ECG menu
    ReplayAction,         // "Replay" of the hidden ECG menu
    PrintReport,          // "Imprime laudo" of the engineering panel
    PatientReport,        // "Laudo Paciente"
    StopRecording,        // "Parar registro"
    Record,               // "Registra ECG"
    Measure,              // "Medições"
    BackToEcg,            // "Voltar para ECG"
    Table,                // "Tabela": the measured-values window
    Gain,                 // "Ganho"
    Filter,               // "Filtro"
    SaveData,             // "Salva Dados"
    RestartMeasurement,   // "Reiniciar medições "
    UndoMeasurement,      // "Desfazer  medição"
    AutomaticMeasurement, // "Medição automática"
    FreeCursor,           // "Cursor livre"
    MeasurementPages,     // the pages "Intervalos" and "Desnível ST"
    UpperLeadTag,         // measurement mode's tag of the upper lead
    LowerLeadTag,         // measurement mode's tag of the lower lead
    HorizontalScroll,     // measurement mode's horizontal scroll bar
    VerticalScroll,       // measurement mode's vertical scroll bar
    MeasurementPrompt,    // measurement mode's prompt over the traces
    LimbLeadLabels,       // the column of the limb leads' labels
    ChestLeadLabels,      // the column of the chest leads' labels
    BottomStrip,          // the strip under the traces: review scroll bar and progress bar
    ReviewScroll,         // the review scroll bar
    Progress,             // the acquisition's progress bar
};

inline constexpr int kMainControlCount = int(MainControl::Progress) + 1;

// One control's setting in a layout; an empty value leaves that property unchanged.
struct ControlSetting
{
    MainControl control;
    std::optional<bool> enabled;
    std::optional<bool> visible;
};

// The main-window controls that acquisition switches, in the four situations it leaves them in.
enum class ControlLayout
{
    Acquiring,
    Stop,     // acquisition stopped by the operator
    GiveUp,   // every port tried without success
    NoDevice, // start pressed with no serial device present
};

inline constexpr int kLayoutControls = 10;

// The controls' settings for a layout. recordingAllowed: the open exam may be edited and
// recording is allowed; filterButtonWanted: the engineering panel's "Filtro" box is checked.
std::array<ControlSetting, kLayoutControls> controlSettings(ControlLayout layout, bool recordingAllowed,
                                                            bool filterButtonWanted);

} // namespace quorvex
