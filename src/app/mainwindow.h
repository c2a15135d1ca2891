#pragma once

#include "acquisition/acquisitionview.h"
#include "acquisition/devicestatus.h"
#include "acquisition/framedecoder.h"
#include "app/settings/appsettings.h"
#include "app/windowsequence.h"
#include "capture/leadsamples.h"
#include "display/tracerenderer.h"
#include "measurement/measurementset.h"
#include "storage/examdata.h"

#include <QDate>
#include <QImage>
#include <QMainWindow>

#include <array>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QToolButton;

namespace quorvex {

class Clock;
class DeviceLink;
class GainFilterStatus;
class MessageSink;
class SerialDeviceList;
class SerialPort;
class Timer;

// The main window `TForm1`: it owns the capture store, the open exam, the device link and the
// live picture, holds the controls, and shows what the link and the renderer produce. It holds
// no rule of its own: the buttons call the link, the drawing is the renderer's, the settings are
// the settings file's.
class MainWindow : public QMainWindow, public AcquisitionView
{
public:
    // Size of the live picture the traces are drawn on.
    static constexpr int kLiveWidth = 1500;
    static constexpr int kLiveHeight = 1000;
    // Size of the measurement and print pictures.
    static constexpr int kWideWidth = 3000;
    static constexpr int kWideHeight = 1000;
    // Mime type of a lead label being dragged; the data is the lead index in decimal.
    static constexpr const char* kLeadMimeType = "application/x-quorvex-lead";

    MainWindow(SerialDeviceList& devices, SerialPort& port, Clock& clock, SettingsFile settingsFile,
               MessageSink& messages, QWidget* parent = nullptr);
    ~MainWindow() override;

    LeadSamples& samples() { return m_samples; }
    ExamData& exam() { return m_exam; }
    DeviceLink& link() { return *m_link; }
    GainFilterStatus& selections() { return *m_selections; }
    FrameDecoder& decoder() { return m_decoder; }
    const TraceRenderer& renderer() const { return m_renderer; }
    const TraceLayout& traceLayout() const { return m_renderer.layout(); }
    const QImage& livePicture() const { return m_live; }
    const AppSettings& settings() const { return m_settings; }
    const QString& logoPath() const { return m_logoPath; }
    QDate today() const { return m_today; }
    // The drawing area: the live picture is painted on it and the lead labels are dropped on it.
    QWidget* clientArea() const { return m_client; }
    // `Timer4` is waiting to repaint the window.
    bool repaintPending() const;
    // Other windows start `Timer4` when they are shown and closed.
    void startRepaintTimer();

    void setWindowSequence(WindowSequence sequence) { m_sequence = std::move(sequence); }
    // Enabled by the login window and the patient registry to go on with the window sequence.
    void enableLoginTimer();
    void enablePatientRegistryTimer();
    void enablePatientWindowTimer();
    void enableCloseTimer();

    // AcquisitionView
    void setStatusText(const QString& text) override;
    void showBanner(const QString& text) override;
    void setBannerCaption(const QString& text) override;
    void hideBanner() override;
    void applyLayout(ControlLayout layout, bool recordingAllowed) override;
    void setProgressPosition(int position) override;
    void setPortNumberText(const QString& text) override;
    void setDeviceCountText(const QString& text) override;
    void setIdentificationText(const QString& text) override;
    void setCollectionFieldText(const QString& text) override;
    QString collectorName() const override;
    bool sendsStartStop() const override;
    void setGainText(const QString& text) override;
    void setFilterText(const QString& text) override;
    void setElectrodeOff(int panel, bool off) override;
    void setStatusByteText(const QString& text) override;
    void setFilterButtonCaption(const QString& text) override;
    int filterMask() const override;
    void drawLive() override;
    void hideReviewScrollBar() override;
    void showRecording() override;

    // The review redraw from the position of `sScrollBar1`.
    void sScrollBar1Change();
    // The last-eight-seconds strip.
    void Last8SecClick();
    // Rhythm lead chosen by a click on the label of lead `lead`.
    void leadLabelClicked(int lead);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    QWidget* buildTopBar(QWidget* parent);
    QWidget* buildRightPanel(QWidget* parent);
    QWidget* buildPrintPanel(QWidget* parent);
    QWidget* buildEngineeringPanel(QWidget* parent);
    void buildDrawingArea(QWidget* parent);
    void buildHiddenFields(QWidget* parent);
    void buildStatusBar();
    void createTimers(Clock& clock);
    void setControl(const ControlSetting& setting);
    void fillDeviceBox();

    // Places the controls of the drawing area for the client area's current size.
    void placeControls();
    // `FormResize`: layout, label positions, static grid, review and strip.
    void formResize();
    void paintClient();
    void repaintFromTimer();
    void loadLogo();
    void setRhythmLead(int lead);
    void chooseColour(bool grid);
    bool printPanelShown() const;

    void Image3Click();
    void sEdit3Exit();
    void Button7Click();

    bool leadLabelEvent(int lead, QEvent* event);
    bool clientDragEvent(QEvent* event);

    SerialDeviceList& m_devices;
    SettingsFile m_settingsFile;
    AppSettings m_settings;
    MessageSink& m_messages;
    LeadSamples m_samples;
    DeviceStatus m_status;
    FrameDecoder m_decoder;
    ExamData m_exam;
    MeasurementSet m_measurement;
    QDate m_today;
    QString m_logoPath;
    WindowSequence m_sequence;

    // The off-screen pictures: live traces and grid, the measurement marks, the print preview.
    QImage m_live;
    QImage m_measurementPicture;
    QImage m_printPicture;
    TraceRenderer m_renderer;
    bool m_measurementMode = false;

    QWidget* m_client = nullptr;
    QMenu* m_arquivo1 = nullptr;
    QPushButton* m_speedButton5 = nullptr;
    QPushButton* m_speedButton6 = nullptr;
    QPushButton* m_sBitBtn5 = nullptr;
    QPushButton* m_sBitBtn6 = nullptr;
    QWidget* m_topBar = nullptr;
    QWidget* m_sPanel1 = nullptr;
    QLabel* m_image3 = nullptr;
    QLineEdit* m_sEdit3 = nullptr;
    QToolButton* m_sSpeedButton1 = nullptr;
    QLabel* m_image1 = nullptr;
    QWidget* m_sPageControl1 = nullptr;
    QWidget* m_sPanel43 = nullptr;
    QRadioButton* m_sRadioButton1 = nullptr;
    QRadioButton* m_sRadioButton2 = nullptr;
    QWidget* m_panel4 = nullptr;
    QWidget* m_panel2 = nullptr;
    QLabel* m_sPanel15 = nullptr;
    std::array<QLabel*, kLeadCount> m_leadLabels{};
    QWidget* m_panel1 = nullptr;
    QWidget* m_sPanel14 = nullptr;
    QScrollBar* m_sScrollBar1 = nullptr;
    QScrollBar* m_scrollBar1 = nullptr;
    QScrollBar* m_scrollBar2 = nullptr;
    QWidget* m_sPanel39 = nullptr;
    QWidget* m_sPanel12 = nullptr;
    QWidget* m_sPanel13 = nullptr;
    QWidget* m_sPanel40 = nullptr;
    QWidget* m_sPanel42 = nullptr;
    QProgressBar* m_progressBar1 = nullptr;
    QLabel* m_sPanel44 = nullptr;
    QWidget* m_sPanel16 = nullptr;
    std::array<QLabel*, 5> m_statusPanels{};
    std::array<QLabel*, kElectrodePanels> m_electrodePanels{};
    QCheckBox* m_checkBox1 = nullptr;
    QCheckBox* m_sCheckBox3 = nullptr;
    QCheckBox* m_ckbFiltro = nullptr;
    QCheckBox* m_filtro60 = nullptr;
    QCheckBox* m_filtro40 = nullptr;
    QCheckBox* m_filtro05 = nullptr;
    QComboBox* m_comboBox1 = nullptr;
    QComboBox* m_nrDeviceBox1 = nullptr;
    QLineEdit* m_sEdit1 = nullptr;
    QLineEdit* m_sEdit2 = nullptr;
    QLineEdit* m_edit1 = nullptr;
    QLineEdit* m_edit2 = nullptr;
    QLineEdit* m_edit5 = nullptr;
    QLineEdit* m_edit6 = nullptr;

    // Where a lead label was pressed, for telling a click from a drag.
    int m_pressedLead = -1;
    QPoint m_pressPosition;

    std::unique_ptr<Timer> m_tmLogin;
    std::unique_ptr<Timer> m_tmCloseForm1;
    std::unique_ptr<Timer> m_tmpAbrePaciente;
    std::unique_ptr<Timer> m_tmpAbreForm2;
    std::unique_ptr<Timer> m_timer4;
    std::unique_ptr<Timer> m_timer6;
    std::unique_ptr<Timer> m_timer2;
    std::unique_ptr<Timer> m_tmpPDF;
    std::unique_ptr<Timer> m_tmpImpressao;

    std::unique_ptr<GainFilterStatus> m_selections;
    std::unique_ptr<DeviceLink> m_link;
};

} // namespace quorvex
