#pragma once

#include "acquisition/controllayout.h"
#include "acquisition/statusreport.h"
#include "capture/leadset.h"
#include "measurement/measurementset.h"

#include <QString>

#include <array>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMainWindow;
class QMenu;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTabWidget;
class QToolButton;
class QWidget;

namespace quorvex {

class DrawingArea;
class EngineeringPanel;
class PictureButton;

// The main window's controls, built once with their object names, captions, hints and first
// states, and placed on the drawing area. The window wires them; they hold no rule.
struct MainWindowControls
{
    // Geometry of the drawing area's own controls (free; the traces follow from it).
    static constexpr int kTopBarHeight = 40;     // `sPanel5`; `Panel4` starts below it
    static constexpr int kRightPanelWidth = 170; // `sPanel1`; its left edge is the width of the traces
    static constexpr int kScrollBarSize = 17;
    static constexpr int kStatusPanels = 5;
    static constexpr int kPrintPreviewSize = 150; // the print panel's page picture, either orientation

    // Builds every control: the central widget with the drawing area and the bottom strip, the
    // controls on the drawing area, the engineering panel and the status bar.
    static MainWindowControls build(QMainWindow& window);
    // Places the drawing area's controls for its current size.
    void place();
    // What an electrode panel shows: grey until the device has reported, then red without
    // contact and green with it.
    enum class Electrode
    {
        Unknown,
        Contact,
        Off,
    };
    static QString electrodeStyle(Electrode shown);
    // The status bar's first panel when the recording has a gap, and when it has none.
    static QString gapNoticeStyle(bool shown);

    DrawingArea* area = nullptr;
    EngineeringPanel* engineering = nullptr; // `sPanel16`

    // Top button bar `sPanel5`.
    QWidget* sPanel5 = nullptr;
    QPushButton* sBitBtn7 = nullptr;     // "Salva Dados"
    QPushButton* speedButton4 = nullptr; // "Laudo Paciente"
    QPushButton* speedButton6 = nullptr; // "Registra ECG"
    QPushButton* speedButton5 = nullptr; // "Parar registro"
    QPushButton* sBitBtn5 = nullptr;     // "Ganho"
    QPushButton* sBitBtn6 = nullptr;     // "Filtro"
    QPushButton* speedButton9 = nullptr; // "Medições"
    QPushButton* speedButton8 = nullptr; // "Voltar para ECG"
    QPushButton* sBitBtn1 = nullptr;     // "Reiniciar medições "
    QPushButton* sBitBtn2 = nullptr;     // "Desfazer  medição"
    QCheckBox* checkBox3 = nullptr;      // "Cursor livre"
    // "Medição automática": every mark of both measurement pages placed by the delineation.
    QPushButton* automaticMeasurement = nullptr;
    QPushButton* bitBtn1 = nullptr; // "Tabela": the measured-values window

    // Right-hand panel `sPanel1`.
    QWidget* sPanel1 = nullptr;
    PictureButton* image3 = nullptr; // engineering access
    QLineEdit* sEdit3 = nullptr;     // the engineering password
    QToolButton* sSpeedButton1 = nullptr;
    PictureButton* image1 = nullptr; // the logo
    // Measurement mode's pages "Intervalos" (`sTabSheet1`: the ten interval, rate and axis panels,
    // object names sPanel29 .. sPanel38, the heart rate in `sPanel34` and RR in `sPanel35`) and
    // "Desnível ST" (`sTabSheet2`: the ST lead's radio buttons sRadioButton3 .. sRadioButton14 in
    // `sRadioGroup1`, beside the ST panels sPanel17 .. sPanel28), in lead and result order.
    QTabWidget* sPageControl1 = nullptr;
    std::array<QLabel*, kIntervalCount> intervalPanels{};
    std::array<QLabel*, kLeadCount> stPanels{};
    std::array<QRadioButton*, kLeadCount> stLeadButtons{};
    QWidget* sPanel43 = nullptr;           // the print panel
    QRadioButton* sRadioButton1 = nullptr; // "Retrato"
    QRadioButton* sRadioButton2 = nullptr; // "Paisagem"
    QCheckBox* ckbMedicoes = nullptr;      // "c/ Amplitudes"
    QPushButton* sBitBtn3 = nullptr;       // "Cancelar"
    QPushButton* sBitBtn4 = nullptr;       // OK
    QLabel* printPreview = nullptr;        // the page as it will be printed, small

    // On the drawing area: measurement mode's scroll bars, prompt and lead tags, the report's
    // cover panels and the message banner.
    QScrollBar* scrollBar1 = nullptr;
    QScrollBar* scrollBar2 = nullptr;
    QLabel* sPanel39 = nullptr;
    QLabel* sPanel12 = nullptr;
    QLabel* sPanel13 = nullptr;
    QLabel* sPanel40 = nullptr;
    QLabel* sPanel42 = nullptr;
    QLabel* sPanel44 = nullptr;

    // Bottom strip `sPanel14`.
    QWidget* sPanel14 = nullptr;
    QScrollBar* sScrollBar1 = nullptr; // the review
    QProgressBar* progressBar1 = nullptr;

    // Hidden fields.
    QLineEdit* edit1 = nullptr; // the collection field
    QLineEdit* edit2 = nullptr; // the collector's name

    // `StatusBar1`: five panels (the first tells of a recording with a gap), and the nine
    // electrode panels over the fourth.
    std::array<QLabel*, kStatusPanels> statusPanels{};
    std::array<QLabel*, StatusReport::kElectrodePanels> electrodePanels{};
};

// The object name of a control that the program's layouts switch.
const char* controlObjectName(MainControl control);

// Applies a setting to its control in `window`: a menu of the menu bar through its entry in the
// bar, a menu entry or a widget directly. A control the window lacks is passed over.
void applyControlSetting(QMainWindow& window, const ControlSetting& setting);

} // namespace quorvex
