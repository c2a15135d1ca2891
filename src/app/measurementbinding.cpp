/*
 * Joins the measurement session, its overlay, the open exam and the main window's controls. The
 * constructor connects buttons, scroll bars, page and lead choices to the session, and the
 * session's signals back to the panels and the measured-values window. toggle enters or leaves
 * measurement mode. Entering refuses a recording with gaps, switches the controls from kEntering,
 * checks the ST lead's radio button, shows the overlay and measures automatically when the exam is
 * editable and has no marks; leaving switches back through kLeaving and hides the overlay.
 * ExamEditable is read again before each editing step, so a later change takes effect.
 */
#include "app/measurementbinding.h"

#include "acquisition/capturepipeline.h"
#include "acquisition/controllayout.h"
#include "app/core/openexam.h"
#include "app/mainwindowcontrols.h"
#include "app/measurementoverlay.h"
#include "capture/leadsamples.h"
#include "delineation/delineator.h"
#include "measurement/automaticmeasurement.h"
#include "measurement/measurementsession.h"
#include "measurement/recordinggaps.h"
#include "platform/messagesink.h"
#include "windows/measuredvalueswindow.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>

#include <algorithm>

namespace quorvex {

namespace {

using C = MainControl;

// The controls entering the mode switches (the page decides the lower lead's tag).
constexpr ControlSetting kEntering[] = {
    {C::Progress, {}, false},         {C::ChestLeadLabels, {}, false},
    {C::LimbLeadLabels, {}, false},   {C::BottomStrip, {}, false},
    {C::ReviewScroll, {}, false},     {C::PrintReport, {}, false},
    {C::StopRecording, false, false}, {C::MeasurementPages, {}, true},
    {C::UpperLeadTag, {}, true},      {C::HorizontalScroll, {}, true},
    {C::VerticalScroll, {}, true},    {C::MeasurementPrompt, {}, true},
    {C::FreeCursor, {}, true},        {C::RestartMeasurement, {}, true},
    {C::UndoMeasurement, {}, true},   {C::AutomaticMeasurement, {}, true},
    {C::Gain, false, false},          {C::Filter, false, false},
    {C::Record, false, false},        {C::Measure, false, false},
    {C::SaveData, {}, false},         {C::BackToEcg, true, true},
    {C::CaptureAction, false, {}},    {C::ReplayAction, false, {}},
    {C::PatientReport, {}, true},
};

// The controls leaving the mode switches ("Registra ECG" is enabled only when the exam may be
// recorded, but shown in any case).
constexpr ControlSetting kLeaving[] = {
    {C::MeasurementPages, {}, false},
    {C::HorizontalScroll, {}, false},
    {C::VerticalScroll, {}, false},
    {C::MeasurementPrompt, {}, false},
    {C::FreeCursor, {}, false},
    {C::RestartMeasurement, {}, false},
    {C::UndoMeasurement, {}, false},
    {C::UpperLeadTag, {}, false},
    {C::LowerLeadTag, {}, false},
    {C::AutomaticMeasurement, {}, false},
    {C::ChestLeadLabels, {}, true},
    {C::LimbLeadLabels, {}, true},
    {C::BottomStrip, {}, true},
    {C::Progress, {}, true},
    {C::StopRecording, false, true},
    {C::Gain, false, false},
    {C::Filter, false, false},
    {C::SaveData, {}, true},
    {C::Measure, true, true},
    {C::BackToEcg, false, false},
    {C::CaptureAction, true, {}},
    {C::ReplayAction, true, {}},
    {C::PrintReport, {}, true},
    {C::PatientReport, {}, true},
    {C::Record, {}, true},
};

// The controls over which the crosshair goes.
constexpr const char* kCrosshairRemovers[] = {"sPageControl1", "sTabSheet1", "sRadioGroup1", "ScrollBar1",
                                              "ScrollBar2",    "StatusBar1", "sPanel5",      "sPanel39"};

// The status bar's panel for messages.
constexpr std::size_t kStatusMessagePanel = 4;
// The restart handler compares the status panel's text with this string, so only this exact notice
// is cleared there.
const QString kAutomaticMarksNotice = QStringLiteral("Marcas automáticas: confira e corrija se necessário");

// The lead tags: `sPanel12` at 180 and `sPanel13` at 400 above the picture's top.
constexpr int kUpperTagTop = 180;
constexpr int kLowerTagTop = 400;
// The vertical range: the picture's height less the client height and a margin.
constexpr int kVerticalMargin = 5;

QString leadName(Lead lead)
{
    // kLeadNames is indexed by leadIndex, so it needs one entry per lead, in lead order.
    const std::string_view name = kLeadNames[std::size_t(leadIndex(lead))];
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

} // namespace

// The window is the QObject parent, so the binding is deleted with it. m_samples is taken from the
// capture pipeline once, here.
MeasurementBinding::MeasurementBinding(MeasurementSession& session, MeasurementOverlay& overlay,
                                       OpenExam& exam, CapturePipeline& capture, MessageSink& messages,
                                       QMainWindow& window, const MainWindowControls& controls)
    : QObject(&window), m_session(session), m_overlay(overlay), m_exam(exam), m_capture(capture),
      m_samples(capture.samples()), m_messages(messages), m_window(window), m_controls(controls)
{
    const MainWindowControls& c = controls;
    MeasurementSession* s = &session;
    // The toggled connection below reports only later changes, so the session first takes the
    // box's current state.
    session.setFreeCursor(c.checkBox3->isChecked());

    connect(c.speedButton9, &QPushButton::clicked, this, &MeasurementBinding::toggle);
    connect(c.speedButton8, &QPushButton::clicked, this, &MeasurementBinding::toggle);
    if (auto* medies1 = window.findChild<QAction*>(QStringLiteral("Medies1")))
        connect(medies1, &QAction::triggered, this, &MeasurementBinding::toggle);
    // The report button acts only in measurement mode. It leaves with left(false), so the review
    // is not redrawn before the report window is requested.
    connect(c.speedButton4, &QPushButton::clicked, this, [this] {
        if (!m_session.isOn())
            return;
        leave(false);
        Q_EMIT reportWindowRequested();
    });
    connect(c.sBitBtn1, &QPushButton::clicked, s, &MeasurementSession::restart);
    connect(c.sBitBtn2, &QPushButton::clicked, s, &MeasurementSession::undo);
    connect(c.automaticMeasurement, &QPushButton::clicked, this, [this] { measureAutomatically(true); });
    connect(c.checkBox3, &QCheckBox::toggled, s, &MeasurementSession::setFreeCursor);
    // Until setTableWindow supplies a window, the table button does nothing.
    connect(c.bitBtn1, &QPushButton::clicked, this, [this] {
        if (!m_table)
            return;
        m_table->show();
        m_table->raise();
    });
    connect(c.scrollBar1, &QScrollBar::valueChanged, this, &MeasurementBinding::scrolled);
    connect(c.scrollBar2, &QScrollBar::valueChanged, this, &MeasurementBinding::scrolled);
    connect(c.sPageControl1, &QTabWidget::currentChanged, this, &MeasurementBinding::pageOrLeadChanged);
    for (QRadioButton* radio : c.stLeadButtons)
        connect(radio, &QRadioButton::clicked, this, &MeasurementBinding::pageOrLeadChanged);
    // ComboBox1 is found by object name and is connected only if the window has it; page tabs, ST
    // radio buttons and this list all lead to pageOrLeadChanged.
    if (auto* comboBox1 = window.findChild<QComboBox*>(QStringLiteral("ComboBox1")))
        connect(comboBox1, &QComboBox::currentIndexChanged, this, &MeasurementBinding::pageOrLeadChanged);

    connect(&overlay, &MeasurementOverlay::clicked, this, &MeasurementBinding::clicked);
    connect(&overlay, &MeasurementOverlay::undoRequested, s, &MeasurementSession::undo);
    connect(s, &MeasurementSession::promptChanged, c.sPanel39, &QLabel::setText);
    connect(s, &MeasurementSession::pictureRebuilt, this, &MeasurementBinding::pictureRebuilt);
    connect(s, &MeasurementSession::resultsChanged, this, [this](ResultGroups groups) {
        m_exam.showResults(groups);
        showResults();
    });
    connect(s, &MeasurementSession::restarted, this, [this](MeasurementPage page) {
        m_exam.blankTableAfterRestart(page);
        showResults();
        // Once neither page holds a mark, no mark is automatic any more.
        QLabel* status = m_controls.statusPanels[kStatusMessagePanel];
        // The panel is cleared only while it still shows the automatic-marks notice, so a
        // delineation failure message stays.
        if (m_session.nothingPlaced() && status->text() == kAutomaticMarksNotice)
            status->clear();
    });

    // Entering or moving the mouse over these widgets removes the crosshair, through eventFilter.
    // Names the window lacks are skipped.
    for (const char* name : kCrosshairRemovers) {
        if (auto* w = window.findChild<QWidget*>(QString::fromLatin1(name)))
            w->installEventFilter(this);
    }
    showResults();
}

void MeasurementBinding::setTableWindow(MeasuredValuesWindow* window)
{
    m_table = window;
    showResults();
}

void MeasurementBinding::toggle()
{
    if (m_session.isOn())
        leave(true);
    else
        enter();
}

void MeasurementBinding::enter()
{
    // A recording that joins two stretches of the stream would give false intervals and rates.
    if (m_samples.recordingHasGaps()) {
        // The mode stays off and no control is switched; the message is built from the samples'
        // integrity.
        m_messages.show(recordingGapsMessage(m_samples.integrity()));
        return;
    }
    applyControls(true);
    const bool intervals = m_controls.sPageControl1->currentIndex() == int(MeasurementPage::Intervals);
    m_controls.sPanel13->setVisible(intervals);
    // The ST lead is the lead list's; its radio button is checked, so that the ST page keeps it.
    const auto* comboBox1 = m_window.findChild<QComboBox*>(QStringLiteral("ComboBox1"));
    // The list's index is clamped to 0..kLeadCount-1, so no selection (-1) or no list at all gives
    // the first lead.
    const Lead lead = leadAt(std::clamp(comboBox1 ? comboBox1->currentIndex() : 0, 0, kLeadCount - 1));
    m_controls.stLeadButtons[std::size_t(leadIndex(lead))]->setChecked(true);
    m_controls.sPanel12->setText(intervals ? QStringLiteral("D1") : leadName(lead));
    m_session.setEditable(m_exam.data().ExamEditable);
    m_session.setFreeCursor(m_controls.checkBox3->isChecked());
    Q_EMIT entered(lead);
    m_capture.finishRecording();
    m_overlay.show();
    m_overlay.setFocus();
    m_session.enter(lead);
    // The automatic button is enabled only while the exam is editable.
    m_controls.automaticMeasurement->setEnabled(m_exam.data().ExamEditable);
    // An exam not measured yet is measured automatically at once, for the physician to check.
    if (m_exam.data().ExamEditable && m_session.nothingPlaced())
        measureAutomatically(false);
}

void MeasurementBinding::measureAutomatically(bool asked)
{
    m_session.setEditable(m_exam.data().ExamEditable);
    // Marks are placed on the current samples, scaled by counts per millivolt for the exam's gain,
    // on the session's ST lead.
    const ResultOf<AutomaticMarks, DelineationFailure> marks =
        AutomaticMeasurement(m_samples).place(countsPerMillivolt(m_exam.data().Ganho), m_session.stLead());
    QLabel* status = m_controls.statusPanels[kStatusMessagePanel];
    // On failure the reason always goes to the status bar; a message box is added only when the
    // user pressed the button.
    if (!marks) {
        // Asked for, the reason is shown in a box; on entering the mode, in the status bar.
        const QString why = delineationMessage(marks.status());
        status->setText(why);
        if (asked)
            m_messages.show(why);
        return;
    }
    // The notice appears only when the session reports that marks were placed.
    if (m_session.placeAutomatically(marks.value()))
        status->setText(kAutomaticMarksNotice);
}

void MeasurementBinding::leave(bool redrawReview)
{
    // toggle passes true and the report button passes false; the left signal carries that choice.
    m_session.leave();
    applyControls(false);
    m_overlay.hide();
    Q_EMIT left(redrawReview);
}

void MeasurementBinding::applyControls(bool entering)
{
    if (entering) {
        for (const ControlSetting& s : kEntering)
            applyControlSetting(m_window, s);
        m_controls.speedButton4->setText(QStringLiteral("Laudo Paciente"));
        return;
    }
    for (const ControlSetting& s : kLeaving)
        applyControlSetting(m_window, s);
    // kLeaving leaves Record's enabled state as it was, so "Registra ECG" is enabled here only
    // when the exam allows recording.
    if (m_exam.recordingAllowed())
        m_controls.speedButton6->setEnabled(true);
    m_controls.speedButton4->setText(QStringLiteral("Laudo Paciente"));
}

void MeasurementBinding::pageOrLeadChanged()
{
    const MainWindowControls& c = m_controls;
    // Any tab index other than 1, including -1 with no tabs, counts as the intervals page.
    const auto page = MeasurementPage(c.sPageControl1->currentIndex() == 1 ? 1 : 0);
    Lead lead = m_session.stLead();
    if (page == MeasurementPage::StLevel) {
        // The last checked button wins. If none is checked, or on the intervals page, the
        // session's current ST lead is kept.
        for (int k = 0; k < kLeadCount; ++k) {
            if (c.stLeadButtons[std::size_t(k)]->isChecked())
                lead = leadAt(k);
        }
        if (auto* comboBox1 = m_window.findChild<QComboBox*>(QStringLiteral("ComboBox1"))) {
            // Blocking the list's signals stops its currentIndexChanged from calling this method
            // again.
            const QSignalBlocker blocker(comboBox1);
            comboBox1->setCurrentIndex(leadIndex(lead));
        }
    }
    // The tags name the leads of the picture.
    if (m_session.isOn()) {
        c.sPanel12->setText(page == MeasurementPage::StLevel ? leadName(lead) : QStringLiteral("D1"));
        c.sPanel13->setText(QStringLiteral("aVF"));
        c.sPanel12->show();
        c.sPanel13->setVisible(page == MeasurementPage::Intervals);
    }
    // The session is told the page and lead on every change, but rhythmLeadChosen is emitted only
    // from the ST page.
    m_session.choose(page, lead);
    if (page == MeasurementPage::StLevel)
        Q_EMIT rhythmLeadChosen(lead);
}

void MeasurementBinding::scrolled()
{
    const int v = m_controls.scrollBar2->value();
    // The tags keep fixed offsets over the picture: with v = 100, the upper tag sits at 80 and the
    // lower at 300.
    m_controls.sPanel12->move(m_controls.sPanel12->x(), kUpperTagTop - v);
    m_controls.sPanel13->move(m_controls.sPanel13->x(), kLowerTagTop - v);
    m_overlay.setScroll(QPoint(m_controls.scrollBar1->value(), v));
}

void MeasurementBinding::clicked()
{
    // The exam may have become read-only since the mode was entered.
    m_session.setEditable(m_exam.data().ExamEditable);
    m_session.click();
}

void MeasurementBinding::pictureRebuilt(const PictureBuild& build)
{
    // Only a build that is not full changes the horizontal range.
    if (build.full)
        return;
    // The first build ends the scroll range where the eighth second ends.
    const int traceWidth = m_controls.sPanel1->x();
    // The right panel's left edge is the trace width, and a trace wider than kEightSecondColumns
    // gives the range 0..0.
    m_controls.scrollBar1->setRange(0, std::max(0, kEightSecondColumns - traceWidth));
}

void MeasurementBinding::resized(int clientHeight, int traceWidth, int plotHeight)
{
    // A client taller than the picture less the margin gives a maximum of 0, so there is no
    // vertical scrolling.
    m_controls.scrollBar2->setMaximum(std::max(0, kPictureHeight - clientHeight - kVerticalMargin));
    m_overlay.setCrosshairExtent(QSize(traceWidth, plotHeight));
    // The view size is passed on even outside the mode, so entering later uses the current size.
    m_session.setViewSize(QSize(traceWidth, clientHeight));
    if (!m_session.isOn())
        return;
    m_session.removeCrosshair();
    // The tags keep their place over the scrolled picture, which is shown without the crosshair.
    scrolled();
}

void MeasurementBinding::removeCrosshairIfOutside()
{
    // QCursor::pos is in screen coordinates, like a top-level window's geometry; the crosshair is
    // removed only when the cursor is outside it.
    if (!m_window.geometry().contains(QCursor::pos()))
        m_session.removeCrosshair();
}

bool MeasurementBinding::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove)
        m_session.removeCrosshair();
    // The base call does not consume the event, so the watched widget still receives it.
    return QObject::eventFilter(watched, event);
}

void MeasurementBinding::showResults()
{
    const MeasurementSet& set = m_exam.measurement();
    // Empty results are shown as two spaces.
    const auto shown = [](const QString& text) { return text.isEmpty() ? QStringLiteral("  ") : text; };
    for (int i = 0; i < kIntervalCount; ++i)
        m_controls.intervalPanels[std::size_t(i)]->setText(shown(set.intervals[i]));
    for (int k = 0; k < kLeadCount; ++k)
        m_controls.stPanels[std::size_t(k)]->setText(shown(set.st[k]));
    if (!m_table)
        return;
    const ExamData::ValueTable& table = m_exam.data().TabelaValores;
    // All rows but the last fill the grid shifted by one row and one column: row 0, lead 0 goes to
    // cell (1, 1).
    for (int row = 0; row < ExamData::kTableRows - 1; ++row) {
        for (int k = 0; k < kLeadCount; ++k)
            m_table->setCell(row + 1, k + 1, table[std::size_t(row)][std::size_t(k)]);
    }
    // The last table row supplies the window's kValues single values.
    for (int i = 0; i < MeasuredValuesWindow::kValues; ++i)
        m_table->setValue(i, table[ExamData::kTableRows - 1][std::size_t(i)]);
}

} // namespace quorvex
