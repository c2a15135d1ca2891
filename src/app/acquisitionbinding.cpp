#include "app/acquisitionbinding.h"

#include "app/core/openexam.h"
#include "app/engineeringpanel.h"
#include "app/mainwindowcontrols.h"
#include "capture/leadsamples.h"
#include "platform/serialdevicelist.h"

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>

#include <array>

namespace quorvex {

namespace {
// The controls that take up the recording on display (save it, measure, print or report it, read
// another exam over it, leave for the patient windows): once one is used, a lost device that comes
// back no longer begins a new recording by itself.
constexpr std::array kRecordingTakers{"sBitBtn7",     "SpeedButton1", "SpeedButton2", "SpeedButton3",
                                      "SpeedButton4", "SpeedButton9", "sSpeedButton6"};
constexpr std::array kRecordingTakerActions{"NPaciente", "Medies1"};
} // namespace

AcquisitionBinding::AcquisitionBinding(AcquisitionSession& session, SerialDeviceList& devices,
                                       const OpenExam& exam, QMainWindow& window,
                                       const MainWindowControls& controls)
    : QObject(&window), m_session(session), m_devices(devices), m_exam(exam), m_window(window),
      m_controls(controls)
{
    EngineeringPanel* engineering = controls.engineering;
    AcquisitionSession* s = &session;

    // What the controls decide, now and whenever they change.
    session.setFrameVariant(engineering->frameVariant());
    session.setSendsStartStop(engineering->sendsStartStop());
    session.setFilterMask(engineering->filterMask());
    connect(engineering, &EngineeringPanel::frameVariantChanged, s, &AcquisitionSession::setFrameVariant);
    connect(engineering, &EngineeringPanel::startStopCommandsChanged, s,
            &AcquisitionSession::setSendsStartStop);
    connect(engineering, &EngineeringPanel::filterMaskChanged, s, &AcquisitionSession::setFilterMask);
    connect(controls.speedButton6, &QPushButton::clicked, s, &AcquisitionSession::startStop);
    connect(controls.speedButton5, &QPushButton::clicked, s, &AcquisitionSession::startStop);
    connect(controls.sBitBtn5, &QPushButton::clicked, s, &AcquisitionSession::gainClicked);
    connect(controls.sBitBtn6, &QPushButton::clicked, s, &AcquisitionSession::filterClicked);
    // The exam's save and file buttons are wired after this: the wait for the device has ended
    // before their confirmations wait for the operator.
    for (const char* name : kRecordingTakers) {
        if (auto* button = window.findChild<QPushButton*>(QString::fromLatin1(name)))
            connect(button, &QPushButton::clicked, s, &AcquisitionSession::stopReconnecting);
    }
    for (const char* name : kRecordingTakerActions) {
        if (auto* action = window.findChild<QAction*>(QString::fromLatin1(name)))
            connect(action, &QAction::triggered, s, &AcquisitionSession::stopReconnecting);
    }

    // What the session announces.
    engineering->showDeviceCount(session.deviceCount());
    showDevices();
    connect(s, &AcquisitionSession::message, this, &AcquisitionBinding::showMessage);
    connect(s, &AcquisitionSession::bannerHidden, controls.sPanel44, &QWidget::hide);
    connect(s, &AcquisitionSession::layoutChanged, this, &AcquisitionBinding::applyLayout);
    connect(s, &AcquisitionSession::portNumberShown, engineering, &EngineeringPanel::showPortNumber);
    connect(s, &AcquisitionSession::deviceCountChanged, this, [this, engineering](int count) {
        engineering->showDeviceCount(count);
        showDevices();
    });
    connect(s, &AcquisitionSession::serialNumberShown, engineering, &EngineeringPanel::showSerialNumber);
    connect(s, &AcquisitionSession::gainTextChanged, controls.statusPanels[1], &QLabel::setText);
    connect(s, &AcquisitionSession::filterCaptionChanged, controls.sBitBtn6, &QPushButton::setText);
    connect(s, &AcquisitionSession::statusChanged, this, &AcquisitionBinding::showStatus);
    connect(s, &AcquisitionSession::integrityChanged, this, &AcquisitionBinding::showIntegrity);
    showIntegrity(session.integrity());
}

void AcquisitionBinding::showDevices()
{
    // The port list of the engineering panel; the link's selection is left as it was.
    const int selected = m_devices.selectedIndex();
    QStringList paths;
    for (int i = 0; i < m_devices.count(); ++i) {
        m_devices.select(i);
        paths.append(m_devices.selectedPath());
    }
    m_devices.select(selected);
    m_controls.engineering->showDevices(paths, selected);
}

void AcquisitionBinding::showMessage(const QString& text, MessagePlace place)
{
    m_controls.statusPanels[4]->setText(text);
    if (place == MessagePlace::StatusBar)
        return;
    QLabel* banner = m_controls.sPanel44;
    banner->setText(text);
    if (place == MessagePlace::Banner) {
        banner->show();
        banner->raise();
    }
}

void AcquisitionBinding::applyLayout(ControlLayout layout)
{
    const bool filterWanted = m_controls.engineering->filterButtonWanted();
    for (const ControlSetting& s : controlSettings(layout, m_exam.recordingAllowed(), filterWanted))
        applyControlSetting(m_window, s);
    // A moving (marquee) bar while acquiring, a normal one otherwise.
    QProgressBar* progress = m_controls.progressBar1;
    if (layout == ControlLayout::Acquiring) {
        progress->setValue(0);
        progress->setRange(0, 0);
    } else {
        progress->setRange(0, LeadSamples::kHistorySize);
    }
}

void AcquisitionBinding::showStatus(const StatusReport& report)
{
    using Electrode = MainWindowControls::Electrode;
    for (int i = 0; i < StatusReport::kElectrodePanels; ++i) {
        QLabel* p = m_controls.electrodePanels[std::size_t(i)];
        const bool known = report.deviceReported;
        const bool off = known && report.electrodeOff[std::size_t(i)];
        if (p->property("electrodeKnown").toBool() == known && p->property("electrodeOff").toBool() == off)
            continue;
        p->setProperty("electrodeKnown", known);
        p->setProperty("electrodeOff", off);
        p->setStyleSheet(MainWindowControls::electrodeStyle(!known ? Electrode::Unknown
                                                            : off  ? Electrode::Off
                                                                   : Electrode::Contact));
    }
    m_controls.statusPanels[1]->setText(report.gainText);
    m_controls.statusPanels[2]->setText(report.filterText);
    if (report.deviceReported)
        m_controls.engineering->showStatusByte(report.statusByte);
    else
        m_controls.engineering->clearStatusByte();
}

void AcquisitionBinding::showIntegrity(const IntegrityReport& report)
{
    QLabel* panel = m_controls.statusPanels[0];
    const QString notice = report.notice();
    if (panel->text() != notice) {
        panel->setText(notice);
        // Red for a recording with a gap; that a long recording kept its last seconds is no fault.
        panel->setStyleSheet(MainWindowControls::gapNoticeStyle(report.recordingHasGaps));
    }
    m_controls.engineering->showIntegrity(report.counts);
}

} // namespace quorvex
