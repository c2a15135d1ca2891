#include "app/printbinding.h"

#include "acquisition/devicestatus.h"
#include "acquisition/gainfilterstatus.h"
#include "app/core/openexam.h"
#include "app/mainwindow.h"
#include "app/mainwindowcontrols.h"
#include "app/settings/appsettings.h"
#include "display/pixelcanvas.h"
#include "platform/clock.h"
#include "platform/documentviewer.h"
#include "platform/messagesink.h"
#include "platform/timer.h"
#include "report/reportoutput.h"
#include "storage/examwindowtexts.h"
#include "storage/recordadapter.h"
#include "windows/saveconfirmationwindow.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include <algorithm>

namespace quorvex {

namespace {

// The menu items print mode switches off, and on again when it ends.
constexpr const char* kAcquisitionActions[] = {"Externo1", "Replay1", "Medies1"};
constexpr const char* kPrintGridColourAction = "CordaGardedeimpresso1";

} // namespace

PrintBinding::PrintBinding(MainWindow& window, const MainWindowControls& controls, AppSettings& settings,
                           QImage& printPicture, Clock& clock, MessageSink& messages)
    : QObject(&window), m_window(window), m_controls(controls), m_settings(settings),
      m_exam(window.openExam()), m_printPicture(printPicture), m_clock(clock), m_messages(messages)
{
    m_tmpPDF = clock.createOneShot(kNoticeMs, [this] {
        if (!m_notice)
            return;
        m_notice->setUpperText(QString::fromUtf8(kWaitingText));
        m_notice->show();
    });
    m_tmpImpressao = clock.createOneShot(kReopenMs, [this] { openPrintPanel(); });

    if (QPushButton* speedButton3 = button("SpeedButton3"))
        connect(speedButton3, &QPushButton::clicked, this, &PrintBinding::openPrintPanel);
    connect(controls.sBitBtn3, &QPushButton::clicked, this, &PrintBinding::cancelPrintPanel);
    connect(controls.sBitBtn4, &QPushButton::clicked, this, &PrintBinding::printReport);
    // The page picture follows the options and the review position.
    connect(controls.sRadioButton1, &QRadioButton::toggled, this, &PrintBinding::refreshPreview);
    connect(controls.ckbMedicoes, &QCheckBox::toggled, this, &PrintBinding::refreshPreview);
    connect(controls.sScrollBar1, &QScrollBar::valueChanged, this, &PrintBinding::refreshPreview);
    if (auto* noGrid = window.findChild<QCheckBox*>(QStringLiteral("sCheckBox2")))
        connect(noGrid, &QCheckBox::toggled, this, &PrintBinding::refreshPreview);
}

PrintBinding::~PrintBinding() = default;

void PrintBinding::attachOutput(PdfRenderer& renderer, DocumentViewer& viewer)
{
    m_renderer = &renderer;
    m_viewer = &viewer;
}

void PrintBinding::attachWindows(SaveConfirmationWindow* notice, const ExamWindowTexts* texts)
{
    m_notice = notice;
    m_texts = texts;
}

QPushButton* PrintBinding::button(const char* name) const
{
    return m_window.findChild<QPushButton*>(QString::fromLatin1(name));
}

QAction* PrintBinding::action(const char* name) const
{
    return m_window.findChild<QAction*>(QString::fromLatin1(name));
}

void PrintBinding::openPrintPanel()
{
    if (m_composing)
        return;
    Q_EMIT opening();
    const MainWindowControls& c = m_controls;
    // 1. Print mode; the print grid colour may be chosen.
    m_printMode = true;
    action(kPrintGridColourAction)->setEnabled(true);
    // 2. Nothing else can be started meanwhile.
    if (QPushButton* speedButton3 = button("SpeedButton3"))
        speedButton3->setEnabled(false);
    c.speedButton4->hide();
    c.speedButton5->hide();
    c.speedButton6->hide();
    c.speedButton6->setEnabled(false);
    c.speedButton8->setEnabled(false);
    c.speedButton9->setEnabled(false);
    c.speedButton9->hide();
    if (QPushButton* tabela = button("BitBtn1"))
        tabela->hide();
    for (QPushButton* b : {c.sBitBtn5, c.sBitBtn6}) {
        b->setEnabled(false);
        b->hide();
    }
    c.sBitBtn7->hide();
    for (const char* name : kAcquisitionActions)
        action(name)->setEnabled(false);
    // 3. The cover panels beside the two review stretches, the panel and the review's scroll bar.
    for (QWidget* cover : {static_cast<QWidget*>(c.sPanel40), static_cast<QWidget*>(c.sPanel42)}) {
        cover->show();
        cover->raise();
    }
    c.sPanel43->show();
    c.sPanel14->show();
    c.progressBar1->hide();
    c.sScrollBar1->show();
    // 4. The review at the print width: its position is where the printed leads start.
    m_window.sScrollBar1Change();
    refreshPreview();
}

void PrintBinding::openPrintPanelLater()
{
    m_tmpImpressao->start();
}

void PrintBinding::cancelPrintPanel()
{
    if (m_composing)
        return;
    leavePrintMode();
    returnToPreviousWindow();
    action(kPrintGridColourAction)->setEnabled(false);
}

ReportRequest PrintBinding::reportRequest() const
{
    const MainWindowControls& c = m_controls;
    ReportRequest r;
    r.options.landscape = c.sRadioButton2->isChecked();
    r.options.amplitudes = c.ckbMedicoes->isChecked();
    const auto* noGrid = m_window.findChild<QCheckBox*>(QStringLiteral("sCheckBox2"));
    r.options.grid = !(noGrid && noGrid->isChecked());
    // What the patient window shows is what is printed; the exam's number is the open exam's.
    domain::Exam exam = examFrom(m_exam.data(), m_exam.measurement(), m_texts);
    exam.number = m_exam.data().Exame;
    r.texts = reportTexts(exam, m_clock.now().date());
    // The gain the status bar shows, as the device reports it; while no device has reported (a
    // stored exam printed from the registry) the recording's. The pulses show the gain printed.
    const DeviceStatus& device = m_window.session().status();
    r.gainIndex = device.reported ? device.gainCode() : m_exam.data().Ganho;
    r.texts.gainText = GainFilterStatus::gainText(r.gainIndex);
    r.texts.filterText = c.statusPanels[2]->text();
    r.samples = &m_window.samples();
    r.reviewPosition = c.sScrollBar1->value();
    r.rhythmLead = m_window.renderer().rhythmLead();
    r.gridColour = rgbFromSetting(m_settings.printGridColour);
    r.traceColour = rgbFromSetting(m_settings.traceColour);
    r.logo = QImage(m_window.logoPath());
    return r;
}

void PrintBinding::printReport()
{
    if (m_composing)
        return;
    m_composing = true;
    // 1.-3. The menu item off, the page's options and the file's path.
    action(kPrintGridColourAction)->setEnabled(false);
    const ReportRequest request = reportRequest();
    const QString path =
        reportFilePath(reportsFolder(m_settings), request.texts.examNumber, request.texts.patientName);
    m_printMode = false;
    // 4.-5. The waiting notice, on the screen before composing blocks the window.
    if (m_notice)
        m_notice->setLowerText(QDir::toNativeSeparators(path));
    m_tmpPDF->start();
    m_clock.wait(kNoticeWaitMs);
    // 6. The orientation of the last report.
    m_settings.lastReportPortrait = m_controls.sRadioButton1->isChecked();
    // 7. The page, written and shown.
    const Result<ReportFailure> written = m_renderer ? writeReportPdf(*m_renderer, request, path)
                                                     : Result<ReportFailure>(ReportFailure::CannotRender);
    // The notice goes before anything else is said: a message box over it would be hidden.
    m_tmpPDF->stop();
    if (m_notice)
        m_notice->close();
    if (!written)
        m_messages.show(reportFailureText(written, path));
    else if (!m_viewer || !m_viewer->open(path))
        m_messages.show(
            QStringLiteral("O laudo foi gravado em %1, mas não foi possível abri-lo no visualizador de PDF.")
                .arg(QDir::toNativeSeparators(path)));
    // 8.-9. The window as it was, and back to where the exam came from.
    leavePrintMode();
    returnToPreviousWindow();
    m_composing = false;
}

void PrintBinding::leavePrintMode()
{
    const MainWindowControls& c = m_controls;
    m_printMode = false;
    if (QPushButton* speedButton3 = button("SpeedButton3"))
        speedButton3->setEnabled(true);
    if (m_exam.recordingAllowed()) {
        c.speedButton6->setEnabled(true);
        c.speedButton6->show();
    }
    c.speedButton9->setEnabled(true);
    c.speedButton9->show();
    for (const char* name : kAcquisitionActions)
        action(name)->setEnabled(true);
    c.sPanel40->hide();
    c.sPanel42->hide();
    c.sPanel43->hide();
    c.sPanel14->show();
    c.scrollBar1->hide();
    Q_EMIT layoutDue();
    m_window.sequencer().startRepaintTimer();
}

void PrintBinding::returnToPreviousWindow()
{
    if (m_exam.origin() != OpenExam::kFromRegistry || !m_window.loggedIn())
        return;
    if (m_exam.returnToPatientData())
        m_window.sequencer().enablePatientWindowTimer();
    else
        m_window.sequencer().enablePatientRegistryTimer();
}

void PrintBinding::refreshPreview()
{
    if (!m_printMode)
        return;
    // The whole page, as large as the print picture holds it.
    const ReportRequest request = reportRequest();
    const QSizeF a4 = request.options.landscape ? QSizeF(297, 210) : QSizeF(210, 297);
    const qreal scale =
        std::min(qreal(m_printPicture.width()) / a4.width(), qreal(m_printPicture.height()) / a4.height());
    const QImage page = renderReportPicture(request, scale);
    m_printPicture.fill(Qt::white);
    {
        QPainter painter(&m_printPicture);
        painter.drawImage(0, 0, page);
    }
    const int side = MainWindowControls::kPrintPreviewSize;
    m_controls.printPreview->setPixmap(
        QPixmap::fromImage(page.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

} // namespace quorvex
