#pragma once

#include "acquisition/acquisitionview.h"
#include "acquisition/devicestatus.h"
#include "acquisition/framedecoder.h"
#include "app/capture/leadsamples.h"
#include "app/settings/appsettings.h"
#include "storage/examdata.h"

#include <QMainWindow>

#include <array>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;

namespace quorvex {

class Clock;
class DeviceLink;
class GainFilterStatus;
class SerialDeviceList;
class SerialPort;

// The main window `TForm1`: it owns the capture store, the open exam and the device link, holds
// the controls acquisition switches, and shows what the link reports. It holds no rule of its own:
// the buttons call the link and the gain and filter controls.
class MainWindow : public QMainWindow, public AcquisitionView
{
public:
    MainWindow(SerialDeviceList& devices, SerialPort& port, Clock& clock, SettingsFile settingsFile,
               QWidget* parent = nullptr);
    ~MainWindow() override;

    LeadSamples& samples() { return m_samples; }
    ExamData& exam() { return m_exam; }
    DeviceLink& link() { return *m_link; }
    GainFilterStatus& selections() { return *m_selections; }
    FrameDecoder& decoder() { return m_decoder; }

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

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    QWidget* buildTopBar();
    QWidget* buildEngineeringPanel();
    void buildStatusBar();
    void setControl(const ControlSetting& setting);

    SettingsFile m_settingsFile;
    AppSettings m_settings;
    LeadSamples m_samples;
    DeviceStatus m_status;
    FrameDecoder m_decoder;
    ExamData m_exam;

    QMenu* m_arquivo1 = nullptr;
    QPushButton* m_speedButton5 = nullptr;
    QPushButton* m_speedButton6 = nullptr;
    QPushButton* m_sBitBtn5 = nullptr;
    QPushButton* m_sBitBtn6 = nullptr;
    QProgressBar* m_progressBar1 = nullptr;
    QLabel* m_sPanel44 = nullptr;
    std::array<QLabel*, 5> m_statusPanels{};
    std::array<QLabel*, kElectrodePanels> m_electrodePanels{};
    QCheckBox* m_checkBox1 = nullptr;
    QCheckBox* m_sCheckBox3 = nullptr;
    QCheckBox* m_ckbFiltro = nullptr;
    QCheckBox* m_filtro60 = nullptr;
    QCheckBox* m_filtro40 = nullptr;
    QCheckBox* m_filtro05 = nullptr;
    QLineEdit* m_sEdit1 = nullptr;
    QLineEdit* m_sEdit2 = nullptr;
    QLineEdit* m_edit1 = nullptr;
    QLineEdit* m_edit2 = nullptr;
    QLineEdit* m_edit5 = nullptr;
    QLineEdit* m_edit6 = nullptr;

    std::unique_ptr<GainFilterStatus> m_selections;
    std::unique_ptr<DeviceLink> m_link;
};

} // namespace quorvex
