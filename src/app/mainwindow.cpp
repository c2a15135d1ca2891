/*
 * Builds the main window and owns the parts that share its images and samples: the acquisition
 * session, the open exam, the live, measurement and print pictures, the trace renderer, the
 * review, the measurement model and the window sequencer. The constructor builds menus and
 * controls, creates the measurement overlay and bindings, applies the settings, wires session and
 * controls, lays the window out and starts the sequencer. formResize is the central redraw: it
 * places controls, recomputes the trace layout, then draws by mode. closeEvent writes the settings
 * once, emits tablesClosing, stops the device and closes every other top-level window.
 */
#include "app/mainwindow.h"

#include "app/acquisitionbinding.h"
#include "app/drawingarea.h"
#include "app/engineeringpanel.h"
#include "app/hospitalserverswindow.h"
#include "app/measurementbinding.h"
#include "app/measurementoverlay.h"
#include "app/picturebutton.h"
#include "app/printbinding.h"
#include "capture/leadsamples.h"
#include "export/examexport.h"
#include "export/exportexambuilder.h"
#include "measurement/computations.h"
#include "platform/clock.h"
#include "platform/dicomnetworkrunner.h"
#include "platform/messagesink.h"
#include "platform/timer.h"
#include "storage/examdata.h"
#include "storage/recordadapter.h"
#include "windows/aboutwindow.h"
#include "windows/logowindow.h"
#include "windows/measuredvalueswindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QToolButton>

#include <algorithm>

namespace quorvex {

namespace {
constexpr int kTimer2Ms = 1;

// Each action gets an object name so other code can find it by name; ExamBinding, for example,
// looks up NPaciente this way.
QAction* action(QObject* parent, const char* name, const QString& caption)
{
    auto* a = new QAction(caption, parent);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

// A single-shot timer whose callback is empty, so when it fires nothing else happens.
std::unique_ptr<Timer> oneShot(Clock& clock, int ms)
{
    std::unique_ptr<Timer> t = clock.createTimer();
    t->setSingleShot(true);
    t->setInterval(ms);
    t->setCallback([] {});
    return t;
}
} // namespace

// Members are initialised in declaration order, and several initialisers read earlier members:
// m_exam reads m_settings.examCounter, the renderer draws into m_live and reads the session's
// samples, and the review uses the renderer.
MainWindow::MainWindow(SerialDeviceList& devices, SerialPort& port, Clock& clock, SettingsFile settingsFile,
                       MessageSink& messages, QWidget* parent)
    : QMainWindow(parent), m_devices(devices), m_clock(clock), m_settingsFile(std::move(settingsFile)),
      // 1.-5. The settings, read once, and today's date, kept for the whole run; 11. the exam number.
      m_settings(m_settingsFile.load()), m_messages(messages),
      m_exam(clock.now().date(), m_settings.examCounter), m_session(devices, port, clock),
      m_live(kLiveWidth, kLiveHeight, QImage::Format_RGB32),
      m_measurementPicture(kWideWidth, kWideHeight, QImage::Format_RGB32),
      m_printPicture(kWideWidth, kWideHeight, QImage::Format_RGB32), m_renderer(m_live, m_session.samples()),
      m_review(m_renderer, m_session.samples()), m_measurement(m_exam.measurement(), m_session.samples()),
      m_sequencer(clock, *this)
{
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(QStringLiteral("Lumora V 1.10"));
    setMinimumSize(1000, 550);
    setMaximumSize(1580, 1000);
    resize(1260, 820);
    move(m_settings.windowLeft, m_settings.windowTop);

    buildMenus();
    // Everything below uses m_controls, so it is built right after the menus and before any
    // control is touched.
    m_controls = MainWindowControls::build(*this);
    m_controls.area->setPicture(&m_live);
    // A review drawn over the live sweep takes the frames that waited for it.
    m_renderer.setReviewDrawn([this] { m_session.capture().framesDrawn(); });
    // Measurement mode: the marks image is the measurement picture, the cursor image the print
    // picture.
    m_overlay = new MeasurementOverlay(m_measurement, m_session.samples(), m_measurementPicture,
                                       m_printPicture, *m_controls.area);
    // Measurement starts editable only if the exam already allows it; ExamBinding sets this again
    // whenever clinical editing changes.
    m_measurement.setEditable(m_exam.data().ExamEditable);
    m_measurementBinding = new MeasurementBinding(m_measurement, *m_overlay, m_exam, m_session.capture(),
                                                  m_messages, *this, m_controls);
    EngineeringPanel& engineering = *m_controls.engineering;
    engineering.attachAccess(*m_controls.sEdit3, clock.createTimer(), m_settings.engineeringPassword);

    // 3. Values applied to controls.
    engineering.setMeasurementLead(m_settings.measurementLead);
    // Exactly one of the two orientation radio buttons starts checked.
    m_controls.sRadioButton1->setChecked(m_settings.portrait);
    m_controls.sRadioButton2->setChecked(!m_settings.portrait);
    if (m_settings.startMaximised)
        setWindowState(windowState() | Qt::WindowMaximized);

    // 6. The pictures: the measurement picture white, the live picture white with a grid.
    m_measurementPicture.fill(Qt::white);
    m_printPicture.fill(Qt::white);
    m_renderer.setColours(rgbFromSetting(m_settings.gridColour), rgbFromSetting(m_settings.traceColour));
    // The overlay takes the renderer's resolved colours rather than the raw settings, so both
    // pictures draw alike.
    m_overlay->picture().setColours(m_renderer.gridColour(), m_renderer.traceColour());
    m_renderer.drawInitialGrid();

    // 7. The live state: column values 10, empty capture store, decoder waiting for a start byte.
    m_session.setDevicePort(m_settings.devicePort);
    m_controls.edit2->setText(m_session.link().collectorName());
    // 9. The rhythm strip shows D2 until a label chooses another lead.
    setRhythmLead(leadIndex(Lead::D2));
    // 12. The logo from the current directory.
    m_logoPath = QDir::current().filePath(QStringLiteral("logo.jpg"));
    loadLogo();

    m_timer2 = oneShot(clock, kTimer2Ms); // nothing enables it; its tick only stops it
    m_print = new PrintBinding(*this, m_controls, m_settings, m_printPicture, clock, m_messages);

    // wireControls connects m_print and m_measurementBinding, so both must exist before it runs;
    // they are created above.
    wireSession();
    wireControls();

    // The layout of the designed size, until the first resize of the shown window replaces it.
    layout()->activate();
    centralWidget()->layout()->activate();
    formResize();
    // The sequencer starts only after everything above is built and laid out.
    m_sequencer.start();
}

MainWindow::~MainWindow() = default;

QWidget* MainWindow::clientArea() const
{
    return m_controls.area;
}

void MainWindow::wireSession()
{
    AcquisitionSession& s = m_session;
    connect(&s, &AcquisitionSession::framesReady, this, &MainWindow::drawLive);
    connect(&s, &AcquisitionSession::started, this, &MainWindow::startLiveSweep);
    connect(&s, &AcquisitionSession::recordingFinished, this, &MainWindow::showRecording);
    connect(&s, &AcquisitionSession::collectionStamped, this, [this](const CollectionStamp& stamp) {
        // The exam keeps the stamp, and edit1 shows the exam's own text for it.
        m_exam.stampCollection(stamp);
        m_controls.edit1->setText(m_exam.collectionField());
    });
    // Acquisition went off: measurement starts again from its first step.
    connect(&s, &AcquisitionSession::layoutChanged, &m_measurement, [this](ControlLayout layout) {
        // Any layout other than Acquiring resets the interval step.
        if (layout != ControlLayout::Acquiring)
            m_measurement.resetIntervalStep();
    });
    // The status tick first wipes the measurement crosshair once the pointer has left the window.
    connect(&s, &AcquisitionSession::statusChanged, m_measurementBinding,
            &MeasurementBinding::removeCrosshairIfOutside);
    // Then the buttons, status bar, banner and engineering panel follow the session.
    new AcquisitionBinding(s, m_devices, m_exam, *this, m_controls);
}

void MainWindow::wireControls()
{
    const MainWindowControls& c = m_controls;
    EngineeringPanel* engineering = c.engineering;
    connect(engineering, &EngineeringPanel::showRecordingRequested, this, &MainWindow::Button7Click);
    connect(engineering, &EngineeringPanel::stripRequested, this, &MainWindow::Last8SecClick);
    connect(c.image3, &PictureButton::clicked, engineering, &EngineeringPanel::openPasswordField);
    // Return leaves the password field, which checks the password.
    connect(c.sEdit3, &QLineEdit::returnPressed, c.area, [area = c.area] { area->setFocus(); });
    connect(c.sScrollBar1, &QScrollBar::valueChanged, this, &MainWindow::sScrollBar1Change);
    connect(m_measurementBinding, &MeasurementBinding::entered, this, [this](Lead lead) {
        // The review stops while the mode is on; the ST lead is the rhythm lead.
        m_review.setMeasuring(true);
        setRhythmLead(leadIndex(lead));
    });
    connect(m_measurementBinding, &MeasurementBinding::left, this, &MainWindow::measurementLeft);
    connect(m_measurementBinding, &MeasurementBinding::rhythmLeadChosen, this,
            [this](Lead lead) { setRhythmLead(leadIndex(lead)); });
    // The patient window opens on its report page once the mode is left.
    connect(m_measurementBinding, &MeasurementBinding::reportWindowRequested, &m_sequencer,
            &WindowSequencer::enablePatientWindowTimer);

    connect(c.area, &DrawingArea::resized, this, &MainWindow::formResize);
    connect(c.area, &DrawingArea::leadClicked, this, &MainWindow::leadClicked);
    connect(c.area, &DrawingArea::leadDropped, this, &MainWindow::leadDropped);
    connect(c.sSpeedButton1, &QToolButton::clicked, this, [this] {
        // The About window is shown large here and small from the Sobre menu; both show the
        // session's serial number.
        AboutWindow::showAbout(AboutWindow::Size::Large, m_session.state().serialNumber, this);
    });
    connect(c.image1, &PictureButton::clicked, this, [this] {
        LogoWindow::showLogoWindow(m_logoPath, m_messages, this);
        // Reloaded from m_logoPath after the logo window returns, so a replaced file appears at
        // once.
        loadLogo();
    });
    // qOverload selects QWidget's parameterless update() among its overloads.
    connect(&m_sequencer, &WindowSequencer::repaintDue, c.area, qOverload<>(&QWidget::update));
    connect(m_print, &PrintBinding::layoutDue, this, &MainWindow::formResize);
    // The print panel takes the drawing area: measurement mode is left first, without drawing the
    // review, which print mode draws at its own width.
    connect(m_print, &PrintBinding::opening, this, [this] {
        if (m_measurement.isOn())
            m_measurementBinding->leave(false);
    });
    // The export button is optional and is connected only if the engineering panel has a child
    // named ExportarExame.
    if (auto* exportButton = engineering->findChild<QPushButton*>(QStringLiteral("ExportarExame")))
        connect(exportButton, &QPushButton::clicked, this, &MainWindow::exportOpenExam);
}

void MainWindow::buildMenus()
{
    QMenuBar* bar = menuBar();
    QMenu* arquivo1 = bar->addMenu(QStringLiteral("Sair"));
    arquivo1->setObjectName(QStringLiteral("Arquivo1"));
    QAction* sair1 = action(arquivo1, "Sair1", QStringLiteral("&Sair"));
    arquivo1->addAction(sair1);
    connect(sair1, &QAction::triggered, this, &QWidget::close);

    // The hidden ECG menu: "Captura ECG" is the start/stop action; "Replay" does nothing.
    QMenu* ecg1 = bar->addMenu(QStringLiteral("ECG"));
    ecg1->setObjectName(QStringLiteral("ECG1"));
    // The ECG menu and its actions are hidden, but Externo1 still runs startStop when it is
    // triggered.
    ecg1->menuAction()->setVisible(false);
    QAction* externo1 = action(ecg1, "Externo1", QStringLiteral("Captura ECG"));
    QAction* replay1 = action(ecg1, "Replay1", QStringLiteral("Replay"));
    QAction* medies1 = action(ecg1, "Medies1", QStringLiteral("Medições"));
    for (QAction* a : {externo1, replay1, medies1}) {
        a->setVisible(false);
        ecg1->addAction(a);
    }
    connect(externo1, &QAction::triggered, &m_session, &AcquisitionSession::startStop);

    QMenu* configuraes1 = bar->addMenu(QStringLiteral("Configurações"));
    configuraes1->setObjectName(QStringLiteral("Configuraes1"));
    QAction* cordaGrade1 = action(configuraes1, "CordaGrade1", QStringLiteral("Cor da Grade"));
    QAction* cordoEcg1 = action(configuraes1, "CordoECG1", QStringLiteral("Cor do ECG"));
    QAction* impressao =
        action(configuraes1, "CordaGardedeimpresso1", QStringLiteral("Cor da Grade de impressão"));
    impressao->setEnabled(false); // enabled only in print mode
    configuraes1->addAction(cordaGrade1);
    configuraes1->addAction(cordoEcg1);
    configuraes1->addAction(impressao);
    connect(cordaGrade1, &QAction::triggered, this, [this] { chooseColour(ColourSetting::Grid); });
    connect(cordoEcg1, &QAction::triggered, this, [this] { chooseColour(ColourSetting::Trace); });
    connect(impressao, &QAction::triggered, this, [this] { chooseColour(ColourSetting::PrintGrid); });
    // The hospital's servers, shown only to the logins that may change them.
    m_hospitalServers =
        action(configuraes1, "PacsListaTrabalho1", QStringLiteral("PACS e lista de trabalho"));
    m_hospitalServers->setVisible(false);
    configuraes1->addAction(m_hospitalServers);
    // Visibility is recomputed each time the menu opens, so a login change since the last opening
    // takes effect without other code touching the action.
    connect(configuraes1, &QMenu::aboutToShow, this,
            [this] { m_hospitalServers->setVisible(mayEditHospitalServers(m_loginState.profileLevel)); });
    connect(m_hospitalServers, &QAction::triggered, this, &MainWindow::openHospitalServers);

    QAction* sobre1 = action(bar, "Sobre1", QStringLiteral("Sobre"));
    bar->addAction(sobre1);
    connect(sobre1, &QAction::triggered, this, [this] {
        AboutWindow::showAbout(AboutWindow::Size::Small, m_session.state().serialNumber, this);
    });

    QAction* nPaciente =
        action(bar, "NPaciente", QStringLiteral("   Paciente :   Sem dados do paciente , favor preencher."));
    // Checkable and checked from the start, and captioned for a patient with no data until
    // ExamBinding or setPatientMenuCaption replaces the text.
    nPaciente->setCheckable(true);
    nPaciente->setChecked(true);
    nPaciente->setToolTip(QStringLiteral("Dados do paciente"));
    bar->addAction(nPaciente);
    QAction* nUsuario = action(bar, "NUsuario", QStringLiteral("Usuário :"));
    nUsuario->setVisible(false);
    bar->addAction(nUsuario);
    m_nPaciente = nPaciente;
    m_nUsuario = nUsuario;
}

void MainWindow::setUserMenuCaption(const QString& caption)
{
    m_nUsuario->setText(caption);
}

void MainWindow::setPatientMenuCaption(const QString& caption)
{
    m_nPaciente->setText(caption);
}

void MainWindow::setMandatoryFields(const std::array<bool, 4>& mandatory)
{
    // This changes only the in-memory settings; they reach the file when closeEvent saves them.
    m_settings.mandatoryFields = mandatory;
}

void MainWindow::formResize()
{
    m_controls.place();
    DrawingArea& area = *m_controls.area;
    const int clientHeight = area.height();
    // The layout is computed from the area's height, the x of sPanel1 and the label column height,
    // and then shared by the renderer, the labels and the measurement binding.
    const TraceLayout l =
        TraceLayout::compute(clientHeight, m_controls.sPanel1->x(), area.labelColumnHeight());
    m_renderer.setLayout(l);
    area.placeLabels(l);
    m_overlay->setGeometry(area.rect());
    m_measurementBinding->resized(clientHeight, l.traceWidth, l.plotHeight);
    // The report's cover panels beside the two 350-column review stretches.
    const int chest = area.chestColumnLeft();
    const int top = MainWindowControls::kTopBarHeight;
    // The left cover starts at column 350 and reaches the chest column. With the chest column at
    // 700, its width is 350; with the chest column left of 350, its width is 0.
    m_controls.sPanel40->setGeometry(350, top, std::max(0, chest - 350), area.labelColumnHeight());
    // The right cover ends where the traces end, not over the right-hand panel.
    const int rightCover =
        std::min(m_controls.scrollBar2->x() - chest - 325, m_controls.sPanel1->x() - chest - 350);
    m_controls.sPanel42->setGeometry(chest + 350, top, std::max(0, rightCover), area.labelColumnHeight());

    // Measurement mode draws nothing here. With the print panel shown, the review is redrawn from
    // the scroll bar. Otherwise the static grid and the recording are drawn.
    if (m_measurement.isOn())
        return;
    if (printPanelShown()) {
        sScrollBar1Change();
        return;
    }
    m_renderer.drawStaticGrid(area.width(), clientHeight);
    showRecording();
}

bool MainWindow::printPanelShown() const
{
    return !m_controls.sPanel43->isHidden();
}

void MainWindow::loadLogo()
{
    PictureButton* image1 = m_controls.image1;
    // The logo is hidden and disabled while it changes, and always shown again; a missing or
    // unreadable file keeps the previous pixmap.
    image1->hide();
    image1->setEnabled(false);
    if (QFileInfo::exists(m_logoPath)) {
        const QImage logo(m_logoPath);
        if (!logo.isNull())
            image1->setPixmap(QPixmap::fromImage(logo));
    }
    image1->setEnabled(true);
    image1->show();
}

void MainWindow::setRhythmLead(int lead)
{
    // Out-of-range indices, such as -1, are ignored and leave the rhythm lead unchanged.
    if (lead < 0 || lead >= kLeadCount)
        return;
    m_renderer.setRhythmLead(leadAt(lead));
    const std::string_view name = kLeadNames[std::size_t(lead)];
    // The caption is the lead's name from kLeadNames, taken by its explicit size.
    m_controls.area->setRhythmLeadName(QString::fromLatin1(name.data(), qsizetype(name.size())));
}

void MainWindow::leadClicked(int lead)
{
    setRhythmLead(lead);
    // Label1 turns red at its first click and stays so.
    if (lead == leadIndex(Lead::D1))
        m_controls.area->markFirstLabel();
}

void MainWindow::leadDropped(int lead)
{
    setRhythmLead(lead);
    // When not acquiring, the strip is redrawn at once for the dropped lead.
    if (!m_session.state().acquiring)
        Last8SecClick();
}

void MainWindow::setCollectorName(const QString& name)
{
    m_session.setCollectorName(name);
    m_controls.edit2->setText(name);
}

void MainWindow::chooseColour(ColourSetting which)
{
    // The repaint timer is started before the dialog, and again if the dialog is cancelled or
    // returns no valid colour.
    m_sequencer.startRepaintTimer();
    QColorDialog dialog(this);
    dialog.setObjectName(QStringLiteral("ColorDialog"));
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    // Every custom colour slot is reset to white each time the dialog opens.
    for (int i = 0; i < QColorDialog::customCount(); ++i)
        QColorDialog::setCustomColor(i, Qt::white);
    // A reference, so the assignment below writes straight into the chosen setting.
    int& setting = which == ColourSetting::Grid    ? m_settings.gridColour
                   : which == ColourSetting::Trace ? m_settings.traceColour
                                                   : m_settings.printGridColour;
    dialog.setCurrentColor(QColor(rgbFromSetting(setting)));
    if (dialog.exec() == QDialog::Accepted && dialog.selectedColor().isValid()) {
        // Stored in the settings' own encoding through settingFromRgb; rgbFromSetting converts it
        // back.
        setting = settingFromRgb(dialog.selectedColor().rgb());
        // The screen's colours take effect at once; the print grid's on the next page.
        if (which != ColourSetting::PrintGrid) {
            m_renderer.setColours(rgbFromSetting(m_settings.gridColour),
                                  rgbFromSetting(m_settings.traceColour));
            m_overlay->picture().setColours(m_renderer.gridColour(), m_renderer.traceColour());
            formResize();
            m_controls.area->update();
        }
    } else {
        m_sequencer.startRepaintTimer();
    }
    // In print mode the panel and the review are drawn again with the new colour.
    if (which == ColourSetting::PrintGrid || m_print->printMode())
        m_print->openPrintPanelLater();
}

bool MainWindow::printMode() const
{
    return m_print->printMode();
}

void MainWindow::openPrintPanel()
{
    m_print->openPrintPanel();
}

void MainWindow::printFromRegistry()
{
    // The exam is marked as coming from the registry with no return to patient data, and the print
    // panel opens later rather than at once.
    m_exam.setReturnToPatientData(false);
    m_exam.setOrigin(OpenExam::kFromRegistry);
    m_print->openPrintPanelLater();
}

void MainWindow::attachDocumentServices(PdfRenderer& renderer, DocumentViewer& viewer, FileChooser& files)
{
    m_print->attachOutput(renderer, viewer);
    m_files = &files;
}

void MainWindow::attachDicomNetwork(std::shared_ptr<DicomNetwork> network)
{
    // Replaces any previous runner. Until this is called, openHospitalServers passes null, and the
    // window then cannot test.
    m_dicomRunner = std::make_unique<DicomNetworkRunner>(std::move(network));
}

void MainWindow::openHospitalServers()
{
    // Checked here as well as by hiding the action, so a trigger by any route still needs the
    // right profile.
    if (!mayEditHospitalServers(m_loginState.profileLevel))
        return;
    // Modal: the window and its file object live only for this call.
    HospitalServersWindow window(HospitalServersFile(hospitalServersFile(m_settingsFile)),
                                 m_dicomRunner.get(), this);
    window.exec();
}

void MainWindow::attachProgramWindows(SaveConfirmationWindow* notice, const ExamWindowTexts* texts)
{
    m_print->attachWindows(notice, texts);
}

void MainWindow::exportOpenExam()
{
    Q_ASSERT(m_files); // the program attaches its file dialogs at start
    if (!m_files)
        return;
    // The exam data and its measurement are combined with the session's samples; chooseAndExport
    // is given m_messages, and its result is ignored here.
    const ExportExam exam =
        buildExportExam(examFrom(m_exam.data(), m_exam.measurement()), m_session.samples());
    (void)chooseAndExport(exam, reportsFolder(m_settings), *m_files, m_messages);
}

void MainWindow::Button7Click()
{
    // Ends the recording, shows it, and puts today's short date in the collection field.
    m_session.capture().finishRecording();
    showRecording();
    m_exam.setCollectionField(shortDateText(today()));
    m_controls.edit1->setText(m_exam.collectionField());
}

void MainWindow::attachTableWindow(MeasuredValuesWindow& window)
{
    m_tableWindow = &window;
    m_measurementBinding->setTableWindow(&window);
}

void MainWindow::afterExamRestored()
{
    // The interval step is restored according to ViewOnly, results are recomputed from the
    // restored measurement and samples, then intervals, amplitudes and ST levels are shown and the
    // recording is drawn.
    m_measurement.restoreIntervalStep(m_exam.data().ViewOnly);
    recomputeAfterRestore(m_exam.measurement(), m_session.samples());
    m_exam.showResults(ResultGroup::Intervals | ResultGroup::Amplitudes | ResultGroup::StLevels);
    m_measurementBinding->showResults();
    showRecording();
}

void MainWindow::measurementLeft(bool redrawReview)
{
    m_review.setMeasuring(false);
    const int position = m_controls.sScrollBar1->value();
    // When the review is redrawn, resume draws from the scroll position; otherwise only the bar
    // for that position is computed and applied.
    applyBar(redrawReview ? m_review.resume(position, printPanelShown()) : m_review.barAt(position));
    m_controls.area->update();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // 1. The settings file, written once.
    m_settings.windowTop = pos().y();
    m_settings.windowLeft = pos().x();
    if (m_tableWindow) {
        m_settings.tableWindowTop = m_tableWindow->y();
        m_settings.tableWindowLeft = m_tableWindow->x();
    }
    m_settings.examCounter = m_exam.examCounter();
    // A negative lead from the engineering panel is stored as 0.
    m_settings.measurementLead = std::max(0, m_controls.engineering->measurementLead());
    m_settings.devicePort = m_session.devicePort();
    m_settings.startMaximised = isMaximized();
    m_settings.portrait = m_controls.sRadioButton1->isChecked();
    m_settings.engineeringPassword = m_controls.engineering->storedPassword();
    // A failed write lists every location the settings file tried, one per line, but closing still
    // goes ahead.
    if (!m_settingsFile.save(m_settings))
        m_messages.show(QStringLiteral("Não foi possível gravar as configurações em:\n") +
                        m_settingsFile.locations().join(QLatin1Char('\n')));
    // 2. The tables.
    Q_EMIT tablesClosing();
    // 3. The device is told to stop.
    m_session.shutdown();
    // Accepted unconditionally, so this handler never refuses a close.
    event->accept();
    // Leaving the program closes every window: one left open (the measured-values table, a notice)
    // would keep the program running, showing a patient's data with nobody at the workstation.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w != this && w->isVisible())
            w->close();
    }
}

void MainWindow::drawLive()
{
    // The capture is told what the block drew.
    m_session.capture().sweepDrawn(m_renderer.drawBlock());
    // The columns the block drew go to the window, once per block.
    if (!m_measurement.isOn())
        m_controls.area->update(m_renderer.lastBlockArea());
}

void MainWindow::startLiveSweep()
{
    // The start of acquisition: the live sweep begins again at column 0, over the review.
    m_renderer.sweep().resetColumns();
    // The review scroll bar stays hidden while the live sweep runs.
    m_controls.sScrollBar1->hide();
}

void MainWindow::showRecording()
{
    applyBar(m_review.showRecording(printPanelShown()));
    m_controls.area->update();
}

void MainWindow::applyBar(const ReviewBar& bar)
{
    QScrollBar* scroll = m_controls.sScrollBar1;
    // When the review needs no bar, it is only hidden and its range is left as it was.
    if (!bar.visible) {
        scroll->hide();
        return;
    }
    scroll->show();
    // The blocker keeps setMaximum and setValue from emitting valueChanged, which would run
    // sScrollBar1Change and draw the review a second time.
    const QSignalBlocker blocker(scroll);
    scroll->setMaximum(bar.maximum);
    scroll->setValue(bar.position);
}

void MainWindow::sScrollBar1Change()
{
    // Ignored while measuring, since the review is stopped then.
    if (m_review.measuring())
        return;
    m_review.drawFrom(m_controls.sScrollBar1->value(), printPanelShown());
    m_controls.area->update();
}

void MainWindow::showExam()
{
    // A full layout and redraw, which is what the exam handlers call after a read or a new exam.
    formResize();
    m_controls.area->update();
}

void MainWindow::Last8SecClick()
{
    // Draws the strip of the current rhythm lead, then repaints the whole area.
    m_review.drawStrip();
    m_controls.area->update();
}

} // namespace quorvex
