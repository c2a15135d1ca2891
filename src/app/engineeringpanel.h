#pragma once

#include "acquisition/framedecoder.h"
#include "capture/captureintegrity.h"

#include <QByteArray>
#include <QFrame>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace quorvex {

class Timer;

// The hidden engineering panel `sPanel16`: service controls for the device link, the decoder and
// the review, and the password access that shows it. A click on the picture `Image3` opens the
// password field `sEdit3` for 15 s, on a timer of its own; leaving the field with the right
// password shows or hides the panel.
class EngineeringPanel : public QFrame
{
    Q_OBJECT

public:
    static constexpr int kPasswordFieldMs = 15000;

    explicit EngineeringPanel(QWidget* parent);
    ~EngineeringPanel() override;

    // The access: the password field, the timer that hides it again (started at once) and the
    // stored password. A click on `Image3` calls openPasswordField().
    void attachAccess(QLineEdit& sEdit3, std::unique_ptr<Timer> timer6, QByteArray storedPassword);
    // The settings value of the password: an earlier form is replaced by a current hash once the
    // password has opened the panel.
    const QByteArray& storedPassword() const { return m_storedPassword; }

    // `CheckBox1` ("Corvane"): the frame variant.
    FrameVariant frameVariant() const;
    // `sCheckBox3` ("Inicio/Versão"): the start and stop commands are sent.
    bool sendsStartStop() const;
    // `Filtro60`, `Filtro40`, `Filtro05` as bits 0, 1, 2.
    int filterMask() const;
    // `ckbFiltro`: the filter button is shown while acquiring.
    bool filterButtonWanted() const;
    // `ComboBox1`: the lead list of measurement mode (settings key `DER`).
    int measurementLead() const;
    void setMeasurementLead(int index);

    // `sEdit1`, `sEdit2`, `Edit5`, `Edit6` and the port list `nrDeviceBox1`.
    void showPortNumber(int portNumber);
    void showDeviceCount(int count);
    void showSerialNumber(const QString& serialNumber);
    void showStatusByte(int statusByte);
    void clearStatusByte();
    // Frames received, frames dropped and bytes lost since acquisition was started.
    void showIntegrity(const CaptureIntegrity& integrity);
    void showDevices(const QStringList& paths, int selected);

    // A click on the picture opens the password field; leaving the field checks the password.
    void openPasswordField();
    void passwordFieldLeft();

Q_SIGNALS:
    void frameVariantChanged(quorvex::FrameVariant variant);
    void startStopCommandsChanged(bool send);
    void filterMaskChanged(int mask);
    // `Button7`: the recording rebuilt and shown again.
    void showRecordingRequested();
    // `Last8Sec`: the strip drawn again.
    void stripRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCheckBox* m_checkBox1;
    QCheckBox* m_sCheckBox3;
    QCheckBox* m_ckbFiltro;
    QCheckBox* m_filtro60;
    QCheckBox* m_filtro40;
    QCheckBox* m_filtro05;
    QComboBox* m_comboBox1;
    QComboBox* m_nrDeviceBox1;
    QLineEdit* m_sEdit1;
    QLineEdit* m_sEdit2;
    QLineEdit* m_edit5;
    QLineEdit* m_edit6;
    QLabel* m_framesReceived;
    QLabel* m_framesDropped;
    QLabel* m_bytesLost;
    QLineEdit* m_sEdit3 = nullptr;
    std::unique_ptr<Timer> m_timer6;
    QByteArray m_storedPassword;
};

} // namespace quorvex
