#include "app/mainwindow.h"

#include "acquisition/devicelink.h"
#include "acquisition/gainfilterstatus.h"
#include "platform/clock.h"
#include "platform/messagesink.h"
#include "platform/serialdevicelist.h"
#include "platform/serialport.h"
#include "platform/timer.h"
#include "windows/aboutwindow.h"
#include "windows/artwork.h"
#include "windows/logowindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvex {

namespace {
const QString kElectrodeOn = QStringLiteral("background-color: #2e9e3e; color: white; padding: 0 4px;");
const QString kElectrodeOff = QStringLiteral("background-color: #d12b2b; color: white; padding: 0 4px;");

// Geometry of the drawing area's own controls (free; the traces follow from it).
constexpr int kTopBarHeight = 40;     // `sPanel5`; `Panel4` starts below it
constexpr int kRightPanelWidth = 170; // `sPanel1`; its left edge is the width of the traces
constexpr int kLabelColumnWidth = 40; // `Panel4`, `Panel2`: columns 0..39 of each half
constexpr int kLabelColumnGap = TraceLayout::kStripHeight + 5; // label columns end where the strip begins
constexpr int kScrollBarSize = 17;

// Review scroll bar steps.
constexpr int kReviewSmallChange = 100;
constexpr int kReviewLargeChange = 500;

constexpr int kLoginMs = 1000;
constexpr int kCloseMs = 1000;
constexpr int kOpenWindowMs = 100;
constexpr int kRepaintMs = 100;
constexpr int kPasswordFieldMs = 15000;
constexpr int kTimer2Ms = 1;
constexpr int kPdfMs = 10;
constexpr int kPrintMs = 500;

QPushButton* button(QWidget* parent, const char* name, const QString& caption, const QString& hint = {})
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    if (!hint.isEmpty())
        b->setToolTip(hint);
    return b;
}

QCheckBox* checkBox(QWidget* parent, const char* name, const QString& caption, bool checked)
{
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setChecked(checked);
    return c;
}

QLineEdit* edit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

QLabel* panel(QWidget* parent, const char* name, const QString& caption = {})
{
    auto* p = new QLabel(caption, parent);
    p->setObjectName(QString::fromLatin1(name));
    p->setAlignment(Qt::AlignCenter);
    p->setFrameShape(QFrame::Panel);
    p->setFrameShadow(QFrame::Raised);
    return p;
}

QAction* action(QObject* parent, const char* name, const QString& caption)
{
    auto* a = new QAction(caption, parent);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

// The picture of the engineering access at the top of the right-hand panel.
QPixmap engineeringPicture(int width, int height)
{
    QPixmap pixmap(width, height);
    pixmap.fill(QColor(0xf4, 0xf7, 0xfb));
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x1d, 0x4e, 0x89), 2.5));
    QPainterPath wave;
    const double mid = height * 0.55;
    wave.moveTo(6, mid);
    const double step = (width - 12) / 10.0;
    wave.lineTo(6 + step * 3, mid);
    wave.lineTo(6 + step * 3.6, mid - height * 0.12);
    wave.lineTo(6 + step * 4.0, mid);
    wave.lineTo(6 + step * 4.4, mid + height * 0.12);
    wave.lineTo(6 + step * 4.9, mid - height * 0.42);
    wave.lineTo(6 + step * 5.4, mid + height * 0.2);
    wave.lineTo(6 + step * 5.8, mid);
    wave.lineTo(6 + step * 7.0, mid);
    wave.quadTo(6 + step * 7.6, mid - height * 0.2, 6 + step * 8.2, mid);
    wave.lineTo(width - 6, mid);
    p.drawPath(wave);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRect(0, 2, width, 18), Qt::AlignCenter, QStringLiteral("Lumora"));
    return pixmap;
}

// The drag picture `Image2` shown while a lead label is dragged.
QPixmap dragPicture(int width, int height)
{
    QPixmap pixmap(width, height);
    pixmap.fill(QColor(0xff, 0xf6, 0xd5));
    QPainter p(&pixmap);
    p.setPen(QColor(0x8a, 0x6d, 0x00));
    p.drawRect(0, 0, width - 1, height - 1);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRect(0, 0, width, height), Qt::AlignCenter, QStringLiteral("Derivação do ritmo"));
    return pixmap;
}
} // namespace

MainWindow::MainWindow(SerialDeviceList& devices, SerialPort& port, Clock& clock, SettingsFile settingsFile,
                       MessageSink& messages, QWidget* parent)
    : QMainWindow(parent), m_devices(devices), m_settingsFile(std::move(settingsFile)), m_messages(messages),
      m_decoder(m_samples, m_status), m_live(kLiveWidth, kLiveHeight, QImage::Format_RGB32),
      m_measurementPicture(kWideWidth, kWideHeight, QImage::Format_RGB32),
      m_printPicture(kWideWidth, kWideHeight, QImage::Format_RGB32), m_renderer(m_live, m_samples)
{
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(QStringLiteral("Lumora V 1.10"));
    setMinimumSize(1000, 550);
    setMaximumSize(1580, 1000);
    resize(1260, 820);

    // 1. Today's date, kept for the whole run.
    m_today = clock.now().date();
    // 2.-5. The settings, read once.
    m_settings = m_settingsFile.load();
    move(m_settings.windowLeft, m_settings.windowTop);

    // Until the patient window decides it, the open exam may be edited and recorded.
    m_exam.ExamEditable = true;
    m_exam.RecordingAllowed = true;

    buildMenus();
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_client = new QWidget(central);
    m_client->setObjectName(QStringLiteral("drawingArea"));
    m_client->setAttribute(Qt::WA_OpaquePaintEvent);
    m_client->setAcceptDrops(true);
    m_client->setFocusPolicy(Qt::ClickFocus);
    m_client->installEventFilter(this);
    column->addWidget(m_client, 1);

    // The bottom strip `sPanel14`: the review scroll bar and the progress bar.
    m_sPanel14 = new QFrame(central);
    m_sPanel14->setObjectName(QStringLiteral("sPanel14"));
    auto* bottom = new QHBoxLayout(m_sPanel14);
    bottom->setContentsMargins(2, 2, 2, 2);
    m_sScrollBar1 = new QScrollBar(Qt::Horizontal, m_sPanel14);
    m_sScrollBar1->setObjectName(QStringLiteral("sScrollBar1"));
    m_sScrollBar1->setRange(0, 0);
    m_sScrollBar1->setSingleStep(kReviewSmallChange);
    m_sScrollBar1->setPageStep(kReviewLargeChange);
    m_sScrollBar1->hide();
    m_progressBar1 = new QProgressBar(m_sPanel14);
    m_progressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    m_progressBar1->setTextVisible(false);
    m_progressBar1->setFixedWidth(260);
    bottom->addWidget(m_sScrollBar1, 1);
    bottom->addStretch(0);
    bottom->addWidget(m_progressBar1);
    m_sPanel14->setFixedHeight(24);
    column->addWidget(m_sPanel14);
    setCentralWidget(central);

    m_topBar = buildTopBar(m_client);
    m_sPanel1 = buildRightPanel(m_client);
    buildDrawingArea(m_client);
    m_sPanel16 = buildEngineeringPanel(m_client);
    buildHiddenFields(m_client);
    buildStatusBar();

    // 3. Values applied to controls.
    m_comboBox1->setCurrentIndex(m_settings.measurementLead);
    m_sRadioButton1->setChecked(m_settings.portrait);
    m_sRadioButton2->setChecked(!m_settings.portrait);
    if (m_settings.startMaximised)
        setWindowState(windowState() | Qt::WindowMaximized);

    // 6. The pictures: the measurement picture white, the live picture white with a grid.
    m_measurementPicture.fill(Qt::white);
    m_printPicture.fill(Qt::white);
    m_renderer.setColours(rgbFromSetting(m_settings.gridColour), rgbFromSetting(m_settings.traceColour));
    m_renderer.drawInitialGrid();

    // 7. The live state: column values 10, empty capture store, decoder waiting for a start byte.
    m_samples.setDecoder(&m_decoder);
    m_selections = std::make_unique<GainFilterStatus>(port, clock, m_status, *this);
    m_link = std::make_unique<DeviceLink>(devices, port, clock, m_samples, m_exam, *m_selections, *this);
    m_link->setDevicePort(m_settings.devicePort);
    m_decoder.setFrameListener(m_link.get());
    fillDeviceBox();

    // 8. ProgressBar1.
    m_progressBar1->setRange(0, LeadSamples::kHistorySize);
    m_progressBar1->setValue(0);
    // 9. The rhythm strip shows D2 until a label chooses another lead.
    setRhythmLead(leadIndex(Lead::D2));
    // 10. No measurement yet.
    m_measurement = MeasurementSet{};
    // 11. The exam number: the year and the counter in five digits.
    m_exam.Exame = QString::asprintf("%d%05d", m_today.year(), m_settings.examCounter);
    // 12. The logo from the current directory.
    m_logoPath = QDir::current().filePath(QStringLiteral("logo.jpg"));
    loadLogo();

    createTimers(clock);

    connect(m_speedButton6, &QPushButton::clicked, this, [this] { m_link->startStop(); });
    connect(m_speedButton5, &QPushButton::clicked, this, [this] { m_link->startStop(); });
    connect(m_sBitBtn5, &QPushButton::clicked, this, [this] { m_selections->gainClicked(); });
    connect(m_sBitBtn6, &QPushButton::clicked, this, [this] { m_selections->filterClicked(); });
    connect(m_checkBox1, &QCheckBox::toggled, this,
            [this](bool colon) { m_decoder.setVariant(colon ? FrameVariant::Colon : FrameVariant::Tilde); });
    connect(m_sScrollBar1, &QScrollBar::valueChanged, this, [this] { sScrollBar1Change(); });

    // The layout of the designed size, until the first resize of the shown window replaces it.
    layout()->activate();
    central->layout()->activate();
    formResize();
}

MainWindow::~MainWindow()
{
    m_decoder.setFrameListener(nullptr);
    m_samples.setDecoder(nullptr);
}

void MainWindow::createTimers(Clock& clock)
{
    auto make = [&clock](int ms, std::function<void()> tick) {
        std::unique_ptr<Timer> t = clock.createTimer();
        t->setSingleShot(true);
        t->setInterval(ms);
        t->setCallback(std::move(tick));
        return t;
    };
    m_tmLogin = make(kLoginMs, [this] {
        if (m_sequence.showLogin)
            m_sequence.showLogin();
    });
    m_tmCloseForm1 = make(kCloseMs, [this] { close(); });
    m_tmpAbrePaciente = make(kOpenWindowMs, [this] {
        if (m_sequence.showPatientRegistry)
            m_sequence.showPatientRegistry();
    });
    m_tmpAbreForm2 = make(kOpenWindowMs, [this] {
        if (m_sequence.showPatientWindow)
            m_sequence.showPatientWindow();
    });
    m_timer4 = make(kRepaintMs, [this] { repaintFromTimer(); });
    m_timer6 = make(kPasswordFieldMs, [this] { m_sEdit3->hide(); });
    // Nothing enables Timer2; its tick only stops it.
    m_timer2 = make(kTimer2Ms, [] {});
    // Report output: the print panel composes the report page on these ticks.
    m_tmpPDF = make(kPdfMs, [] {});
    m_tmpImpressao = make(kPrintMs, [] {});
    m_tmLogin->start();
    m_timer6->start();
}

void MainWindow::enableLoginTimer()
{
    m_tmLogin->start();
}

void MainWindow::enablePatientRegistryTimer()
{
    m_tmpAbrePaciente->start();
}

void MainWindow::enablePatientWindowTimer()
{
    m_tmpAbreForm2->start();
}

void MainWindow::enableCloseTimer()
{
    m_tmCloseForm1->start();
}

bool MainWindow::repaintPending() const
{
    return m_timer4->isActive();
}

void MainWindow::startRepaintTimer()
{
    m_timer4->start();
}

void MainWindow::buildMenus()
{
    QMenuBar* bar = menuBar();
    m_arquivo1 = bar->addMenu(QStringLiteral("Sair"));
    m_arquivo1->setObjectName(QStringLiteral("Arquivo1"));
    QAction* sair1 = action(m_arquivo1, "Sair1", QStringLiteral("&Sair"));
    m_arquivo1->addAction(sair1);
    connect(sair1, &QAction::triggered, this, &QWidget::close);

    // The hidden ECG menu: "Captura ECG" is the start/stop action; "Replay" does nothing.
    QMenu* ecg1 = bar->addMenu(QStringLiteral("ECG"));
    ecg1->setObjectName(QStringLiteral("ECG1"));
    ecg1->menuAction()->setVisible(false);
    QAction* externo1 = action(ecg1, "Externo1", QStringLiteral("Captura ECG"));
    QAction* replay1 = action(ecg1, "Replay1", QStringLiteral("Replay"));
    QAction* medies1 = action(ecg1, "Medies1", QStringLiteral("Medições"));
    for (QAction* a : {externo1, replay1, medies1}) {
        a->setVisible(false);
        ecg1->addAction(a);
    }
    connect(externo1, &QAction::triggered, this, [this] { m_link->startStop(); });

    QMenu* configuraes1 = bar->addMenu(QStringLiteral("Configurações"));
    configuraes1->setObjectName(QStringLiteral("Configuraes1"));
    QAction* cordaGrade1 = action(configuraes1, "CordaGrade1", QStringLiteral("Cor da Grade"));
    QAction* cordoEcg1 = action(configuraes1, "CordoECG1", QStringLiteral("Cor do ECG"));
    QAction* impressao =
        action(configuraes1, "CordaGardedeimpresso1", QStringLiteral("Cor da Grade de impressão"));
    impressao->setEnabled(false); // enabled only while the report preview shows
    configuraes1->addAction(cordaGrade1);
    configuraes1->addAction(cordoEcg1);
    configuraes1->addAction(impressao);
    connect(cordaGrade1, &QAction::triggered, this, [this] { chooseColour(true); });
    connect(cordoEcg1, &QAction::triggered, this, [this] { chooseColour(false); });

    QAction* sobre1 = action(bar, "Sobre1", QStringLiteral("Sobre"));
    bar->addAction(sobre1);
    connect(sobre1, &QAction::triggered, this, [this] {
        AboutWindow::showAbout(AboutWindow::Size::Small, m_edit5->text(), this,
                               [this] { startRepaintTimer(); });
    });

    QAction* nPaciente =
        action(bar, "NPaciente", QStringLiteral("   Paciente :   Sem dados do paciente , favor preencher."));
    nPaciente->setCheckable(true);
    nPaciente->setChecked(true);
    nPaciente->setToolTip(QStringLiteral("Dados do paciente"));
    bar->addAction(nPaciente);
    QAction* nUsuario = action(bar, "NUsuario", QStringLiteral("Usuário :"));
    nUsuario->setVisible(false);
    bar->addAction(nUsuario);
}

QWidget* MainWindow::buildTopBar(QWidget* parent)
{
    auto* bar = new QFrame(parent);
    bar->setObjectName(QStringLiteral("sPanel5"));
    bar->setFrameShape(QFrame::StyledPanel);
    bar->setAutoFillBackground(true);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 3, 4, 3);
    row->addWidget(button(bar, "sBitBtn7", QStringLiteral("Salva Dados")));
    row->addWidget(
        button(bar, "SpeedButton4", QStringLiteral("Laudo Paciente"), QStringLiteral("Dados do paciente")));
    m_speedButton6 = button(bar, "SpeedButton6", QStringLiteral("Registra ECG"), QStringLiteral("Grava ECG"));
    m_speedButton5 = button(bar, "SpeedButton5", QStringLiteral("Parar registro"),
                            QStringLiteral("Para gravação ou replay"));
    m_speedButton5->setEnabled(false);
    m_sBitBtn5 = button(bar, "sBitBtn5", QStringLiteral("Ganho"), QStringLiteral("Altera ganho de ECG"));
    m_sBitBtn5->setEnabled(false);
    m_sBitBtn6 = button(bar, "sBitBtn6", QStringLiteral("Filtro"));
    m_sBitBtn6->hide();
    row->addWidget(m_speedButton6);
    row->addWidget(m_speedButton5);
    row->addWidget(m_sBitBtn5);
    row->addWidget(m_sBitBtn6);
    row->addWidget(button(bar, "SpeedButton9", QStringLiteral("Medições"),
                          QStringLiteral("Mostra curvas para medições")));
    // Measurement mode's controls, hidden until it is entered.
    auto* speedButton8 = button(bar, "SpeedButton8", QStringLiteral("Voltar para ECG"),
                                QStringLiteral("Volta para aquisição de sinal de ECG"));
    speedButton8->setEnabled(false);
    auto* restart = button(bar, "sBitBtn1", QStringLiteral("Reiniciar medições "));
    auto* undo = button(bar, "sBitBtn2", QStringLiteral("Desfazer  medição"));
    auto* freeCursor = checkBox(bar, "CheckBox3", QStringLiteral("Cursor livre"), true);
    auto* tabela =
        button(bar, "BitBtn1", QStringLiteral("Tabela"), QStringLiteral("Tabela de dados medidos"));
    auto* backToDatabase = button(bar, "sSpeedButton6", QStringLiteral("Voltar para o Banco de dados"));
    for (QWidget* w :
         std::initializer_list<QWidget*>{speedButton8, restart, undo, freeCursor, tabela, backToDatabase}) {
        w->hide();
        row->addWidget(w);
    }
    row->addStretch(1);
    return bar;
}

QWidget* MainWindow::buildRightPanel(QWidget* parent)
{
    auto* side = new QFrame(parent);
    side->setObjectName(QStringLiteral("sPanel1"));
    side->setFrameShape(QFrame::StyledPanel);
    side->setAutoFillBackground(true);
    auto* col = new QVBoxLayout(side);
    col->setContentsMargins(6, 6, 6, 6);

    // `Image3`: a click opens the engineering password field.
    m_image3 = new QLabel(side);
    m_image3->setObjectName(QStringLiteral("Image3"));
    m_image3->setPixmap(engineeringPicture(kRightPanelWidth - 14, 56));
    m_image3->setFrameShape(QFrame::Panel);
    m_image3->installEventFilter(this);
    col->addWidget(m_image3);

    m_sEdit3 = new QLineEdit(side);
    m_sEdit3->setObjectName(QStringLiteral("sEdit3"));
    m_sEdit3->setEchoMode(QLineEdit::Password);
    m_sEdit3->setStyleSheet(QStringLiteral("lineedit-password-character: 42;")); // "*"
    m_sEdit3->hide();
    m_sEdit3->installEventFilter(this);
    // Return leaves the field, which checks the password.
    connect(m_sEdit3, &QLineEdit::returnPressed, this, [this] { m_client->setFocus(); });
    col->addWidget(m_sEdit3);

    // `sSpeedButton1`: the About window with its full picture.
    m_sSpeedButton1 = new QToolButton(side);
    m_sSpeedButton1->setObjectName(QStringLiteral("sSpeedButton1"));
    m_sSpeedButton1->setIcon(QPixmap::fromImage(aboutEmblem(96)));
    m_sSpeedButton1->setIconSize(QSize(96, 96));
    m_sSpeedButton1->setAutoRaise(true);
    connect(m_sSpeedButton1, &QToolButton::clicked, this, [this] {
        AboutWindow::showAbout(AboutWindow::Size::Large, m_edit5->text(), this,
                               [this] { startRepaintTimer(); });
    });
    col->addWidget(m_sSpeedButton1, 0, Qt::AlignHCenter);

    // The logo `Image1` in `sPanel41`: a click opens the logo window.
    auto* sPanel41 = new QFrame(side);
    sPanel41->setObjectName(QStringLiteral("sPanel41"));
    sPanel41->setFrameShape(QFrame::Panel);
    auto* logoBox = new QVBoxLayout(sPanel41);
    logoBox->setContentsMargins(2, 2, 2, 2);
    m_image1 = new QLabel(sPanel41);
    m_image1->setObjectName(QStringLiteral("Image1"));
    m_image1->setFixedSize(kRightPanelWidth - 20, 90);
    m_image1->setScaledContents(true);
    m_image1->setCursor(Qt::PointingHandCursor);
    m_image1->installEventFilter(this);
    logoBox->addWidget(m_image1);
    col->addWidget(sPanel41);

    // Measurement pages, hidden until measurement mode.
    auto* pages = new QTabWidget(side);
    pages->setObjectName(QStringLiteral("sPageControl1"));
    auto* sTabSheet1 = new QWidget(pages);
    sTabSheet1->setObjectName(QStringLiteral("sTabSheet1"));
    auto* sTabSheet2 = new QWidget(pages);
    sTabSheet2->setObjectName(QStringLiteral("sTabSheet2"));
    pages->addTab(sTabSheet1, QStringLiteral("Intervalos"));
    pages->addTab(sTabSheet2, QStringLiteral("Desnível ST"));
    pages->hide();
    m_sPageControl1 = pages;
    col->addWidget(pages, 1);

    m_sPanel43 = buildPrintPanel(side);
    col->addWidget(m_sPanel43);
    col->addStretch(1);
    return side;
}

QWidget* MainWindow::buildPrintPanel(QWidget* parent)
{
    // The print panel `sPanel43`, hidden until printing.
    auto* print = new QFrame(parent);
    print->setObjectName(QStringLiteral("sPanel43"));
    print->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(print);
    auto* portraitButton = new QToolButton(print);
    portraitButton->setObjectName(QStringLiteral("sSpeedButton2"));
    m_sRadioButton1 = new QRadioButton(QStringLiteral("Retrato"), print);
    m_sRadioButton1->setObjectName(QStringLiteral("sRadioButton1"));
    auto* landscapeButton = new QToolButton(print);
    landscapeButton->setObjectName(QStringLiteral("sSpeedButton5"));
    m_sRadioButton2 = new QRadioButton(QStringLiteral("Paisagem"), print);
    m_sRadioButton2->setObjectName(QStringLiteral("sRadioButton2"));
    auto* amplitudes = checkBox(print, "ckbMedicoes", QStringLiteral("c/ Amplitudes"), false);
    auto* cancel = button(print, "sBitBtn3", QStringLiteral("Cancelar"));
    auto* ok = button(print, "sBitBtn4", QStringLiteral("OK"));
    auto* plain = button(print, "Button6", QStringLiteral("Button6"));
    plain->hide(); // never visible
    connect(portraitButton, &QToolButton::clicked, m_sRadioButton1,
            [this] { m_sRadioButton1->setChecked(true); });
    connect(landscapeButton, &QToolButton::clicked, m_sRadioButton2,
            [this] { m_sRadioButton2->setChecked(true); });
    grid->addWidget(portraitButton, 0, 0);
    grid->addWidget(m_sRadioButton1, 0, 1);
    grid->addWidget(landscapeButton, 1, 0);
    grid->addWidget(m_sRadioButton2, 1, 1);
    grid->addWidget(amplitudes, 2, 0, 1, 2);
    grid->addWidget(cancel, 3, 0);
    grid->addWidget(ok, 3, 1);
    grid->addWidget(plain, 4, 0);
    print->hide();
    return print;
}

void MainWindow::buildDrawingArea(QWidget* parent)
{
    QFont labelFont(QStringLiteral("Arial"));
    labelFont.setPixelSize(16);
    labelFont.setBold(true);
    labelFont.setItalic(true);

    m_panel4 = new QWidget(parent);
    m_panel4->setObjectName(QStringLiteral("Panel4"));
    m_panel2 = new QWidget(parent);
    m_panel2->setObjectName(QStringLiteral("Panel2"));
    for (QWidget* column : {m_panel4, m_panel2}) {
        column->setAutoFillBackground(true);
        QPalette palette = column->palette();
        palette.setColor(QPalette::Window, Qt::white);
        column->setPalette(palette);
    }
    for (int k = 0; k < kLeadCount; ++k) {
        auto* label = new QLabel(QString::fromLatin1(kLeadNames[std::size_t(k)].data(),
                                                     qsizetype(kLeadNames[std::size_t(k)].size())),
                                 k < kLimbLeadCount ? m_panel4 : m_panel2);
        label->setObjectName(QStringLiteral("Label%1").arg(k + 1));
        label->setFont(labelFont);
        label->setGeometry(0, 0, kLabelColumnWidth, 22);
        label->setAlignment(Qt::AlignCenter);
        label->setCursor(Qt::OpenHandCursor);
        label->installEventFilter(this);
        m_leadLabels[std::size_t(k)] = label;
    }
    m_sPanel15 = panel(m_panel4, "sPanel15");
    m_sPanel15->setFont(labelFont);
    m_sPanel15->setStyleSheet(QStringLiteral("color: red;"));

    // The drag picture `Panel1` with `Image2`, shown while a lead label is dragged.
    m_panel1 = new QFrame(parent);
    m_panel1->setObjectName(QStringLiteral("Panel1"));
    m_panel1->setFixedSize(176, 40);
    auto* image2 = new QLabel(m_panel1);
    image2->setObjectName(QStringLiteral("Image2"));
    image2->setPixmap(dragPicture(176, 40));
    image2->setGeometry(0, 0, 176, 40);
    m_panel1->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_panel1->hide();

    // Measurement mode's scroll bars, prompt and lead tags, and the report's cover panels.
    m_scrollBar1 = new QScrollBar(Qt::Horizontal, parent);
    m_scrollBar1->setObjectName(QStringLiteral("ScrollBar1"));
    m_scrollBar2 = new QScrollBar(Qt::Vertical, parent);
    m_scrollBar2->setObjectName(QStringLiteral("ScrollBar2"));
    m_sPanel39 = panel(parent, "sPanel39");
    m_sPanel12 = panel(parent, "sPanel12", QStringLiteral("D1"));
    m_sPanel13 = panel(parent, "sPanel13", QStringLiteral("aVF"));
    m_sPanel40 = panel(parent, "sPanel40");
    m_sPanel42 = panel(parent, "sPanel42");
    for (QWidget* w : {static_cast<QWidget*>(m_scrollBar1), static_cast<QWidget*>(m_scrollBar2), m_sPanel39,
                       m_sPanel12, m_sPanel13, m_sPanel40, m_sPanel42})
        w->hide();

    // The message banner.
    m_sPanel44 = panel(parent, "sPanel44");
    m_sPanel44->setStyleSheet(QStringLiteral("background-color: #fff3b0; font-size: 16px; padding: 8px;"));
    m_sPanel44->hide();
}

QWidget* MainWindow::buildEngineeringPanel(QWidget* parent)
{
    // The hidden engineering panel `sPanel16`: service controls.
    auto* eng = new QFrame(parent);
    eng->setObjectName(QStringLiteral("sPanel16"));
    eng->setFrameShape(QFrame::StyledPanel);
    eng->setAutoFillBackground(true);
    auto* grid = new QGridLayout(eng);
    m_checkBox1 = checkBox(eng, "CheckBox1", QStringLiteral("Corvane"), true);
    m_sCheckBox3 = checkBox(eng, "sCheckBox3", QStringLiteral("Inicio/Versão"), true);
    auto* sCheckBox2 = checkBox(eng, "sCheckBox2", QStringLiteral("S/Grade na impressão"), false);
    m_ckbFiltro = checkBox(eng, "ckbFiltro", QStringLiteral("Filtro"), false);
    m_filtro60 = checkBox(eng, "Filtro60", QStringLiteral("Filtro60"), false);
    m_filtro40 = checkBox(eng, "Filtro40", QStringLiteral("Filtro40"), false);
    m_filtro05 = checkBox(eng, "Filtro05", QStringLiteral("Filtro05"), false);
    m_sEdit1 = edit(eng, "sEdit1");
    m_sEdit2 = edit(eng, "sEdit2");
    m_edit5 = edit(eng, "Edit5");
    m_edit6 = edit(eng, "Edit6");
    m_nrDeviceBox1 = new QComboBox(eng);
    m_nrDeviceBox1->setObjectName(QStringLiteral("nrDeviceBox1"));
    m_comboBox1 = new QComboBox(eng);
    m_comboBox1->setObjectName(QStringLiteral("ComboBox1"));
    for (std::string_view name : kLeadNames)
        m_comboBox1->addItem(QString::fromLatin1(name.data(), qsizetype(name.size())));

    auto* button7 = button(eng, "Button7", QStringLiteral("Button7"));
    auto* last8Sec = button(eng, "Last8Sec", QStringLiteral("Last8Sec"));
    connect(button7, &QPushButton::clicked, this, [this] { Button7Click(); });
    connect(last8Sec, &QPushButton::clicked, this, [this] { Last8SecClick(); });

    const std::initializer_list<QWidget*> rows[] = {
        {button(eng, "SpeedButton1", QStringLiteral("Abre arquivos salvos")),
         button(eng, "SpeedButton2", QStringLiteral("Salvar")),
         button(eng, "SpeedButton3", QStringLiteral("Imprime laudo")), m_checkBox1, m_sCheckBox3, sCheckBox2},
        {m_ckbFiltro, m_filtro60, m_filtro40, m_filtro05, m_comboBox1, m_nrDeviceBox1},
        {m_sEdit1, m_sEdit2, m_edit5, m_edit6},
        {button(eng, "Button1", QStringLiteral("Grava")),
         button(eng, "Button2", QStringLiteral("Verifica BD")),
         button(eng, "Button3", QStringLiteral("Grava Laudo")),
         button(eng, "Button4", QStringLiteral("ECG -> Image")),
         button(eng, "Button5", QStringLiteral("Restaura  Curva")), button7},
        {last8Sec, button(eng, "Curva_medicao", QStringLiteral("Curva_medicao"))},
    };
    int r = 0;
    for (const auto& row : rows) {
        int c = 0;
        for (QWidget* w : row)
            grid->addWidget(w, r, c++);
        ++r;
    }
    eng->hide();
    return eng;
}

void MainWindow::buildHiddenFields(QWidget* parent)
{
    // Values that travel between windows, and the data-aware picture of the exam's recording.
    m_edit1 = edit(parent, "Edit1");
    m_edit2 = edit(parent, "Edit2");
    auto* edit3 = edit(parent, "Edit3");
    auto* edit4 = edit(parent, "Edit4");
    auto* txtHora = edit(parent, "txtHora");
    txtHora->setInputMask(QStringLiteral("90:00:00;_"));
    auto* memoLaudo = new QPlainTextEdit(parent);
    memoLaudo->setObjectName(QStringLiteral("memoLaudo"));
    auto* dbImage1 = new QLabel(parent);
    dbImage1->setObjectName(QStringLiteral("DBImage1"));
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_edit1, m_edit2, edit3, edit4, txtHora, memoLaudo, dbImage1})
        w->hide();
}

void MainWindow::buildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(false);
    const int widths[5] = {150, 150, 150, 550, 50};
    for (int i = 0; i < 5; ++i) {
        auto* p = new QLabel(bar);
        p->setObjectName(QStringLiteral("StatusBar1Panel%1").arg(i));
        p->setMinimumWidth(widths[i]);
        p->setFrameShape(QFrame::Panel);
        p->setFrameShadow(QFrame::Sunken);
        bar->addWidget(p, i == 4 ? 1 : 0);
        m_statusPanels[std::size_t(i)] = p;
    }
    QLabel* electrodes = m_statusPanels[3];
    auto* row = new QHBoxLayout(electrodes);
    row->setContentsMargins(4, 1, 4, 1);
    row->setSpacing(3);
    row->addWidget(new QLabel(QStringLiteral("Eletrodos Inop.:"), electrodes));
    const char* names[kElectrodePanels] = {"sPanel2", "sPanel3", "sPanel4",  "sPanel6", "sPanel7",
                                           "sPanel8", "sPanel9", "sPanel10", "sPanel11"};
    const char* captions[kElectrodePanels] = {"RA", "LA", "LL", "V1", "V2", "V3", "V4", "V5", "V6"};
    for (int i = 0; i < kElectrodePanels; ++i) {
        auto* p = new QLabel(QString::fromLatin1(captions[i]), electrodes);
        p->setObjectName(QString::fromLatin1(names[i]));
        p->setAlignment(Qt::AlignCenter);
        p->setStyleSheet(kElectrodeOn);
        p->setProperty("electrodeOff", false);
        row->addWidget(p);
        m_electrodePanels[std::size_t(i)] = p;
    }
    row->addStretch(1);
}

void MainWindow::fillDeviceBox()
{
    // The port list of the engineering panel; the link's selection is left as it was.
    SerialDeviceList& devices = m_devices;
    const int selected = devices.selectedIndex();
    m_nrDeviceBox1->clear();
    for (int i = 0; i < devices.count(); ++i) {
        devices.select(i);
        m_nrDeviceBox1->addItem(devices.selectedPath());
    }
    devices.select(selected);
    m_nrDeviceBox1->setCurrentIndex(selected);
}

void MainWindow::placeControls()
{
    const int w = m_client->width();
    const int h = m_client->height();
    const int right = std::max(0, w - kRightPanelWidth);
    const int labelHeight = std::max(0, h - kTopBarHeight - kLabelColumnGap);
    m_sPanel1->setGeometry(right, 0, kRightPanelWidth, h);
    m_topBar->setGeometry(0, 0, right, kTopBarHeight);
    m_panel4->setGeometry(0, kTopBarHeight, kLabelColumnWidth, labelHeight);
    m_panel2->setGeometry(m_panel2->x(), kTopBarHeight, kLabelColumnWidth, labelHeight);
    m_sPanel15->setGeometry(0, std::max(0, labelHeight - 28), kLabelColumnWidth, 26);
    m_sPanel44->setGeometry(std::max(0, (right - 520) / 2), kTopBarHeight + 8, 520, 44);
    m_sPanel16->setGeometry(kLabelColumnWidth + 20, kTopBarHeight + 60, std::min(right - 80, 900), 210);
    m_scrollBar1->setGeometry(0, h - kScrollBarSize, right, kScrollBarSize);
    m_scrollBar2->setGeometry(right - kScrollBarSize, kTopBarHeight, kScrollBarSize, h - kTopBarHeight);
    m_sPanel39->setGeometry(kLabelColumnWidth + 20, kTopBarHeight + 4, 500, 30);
    m_sPanel12->setGeometry(kLabelColumnWidth, 180, 50, 24);
    m_sPanel13->setGeometry(kLabelColumnWidth, 400, 50, 24);
    m_topBar->raise();
    m_sPanel44->raise();
    m_sPanel16->raise();
    m_panel1->raise();
}

void MainWindow::formResize()
{
    placeControls();
    const int clientHeight = m_client->height();
    const TraceLayout l = TraceLayout::compute(clientHeight, m_sPanel1->x(), m_panel4->height());
    m_renderer.setLayout(l);
    for (int j = 0; j < kLimbLeadCount; ++j) {
        m_leadLabels[std::size_t(j)]->move(0, l.rowBase[std::size_t(j + 1)]);
        m_leadLabels[std::size_t(j + kLimbLeadCount)]->move(0, l.rowBase[std::size_t(j + 1)]);
    }
    m_panel2->move(l.halfWidth, m_panel2->y());
    // The report's cover panels beside the two 350-column review stretches.
    m_sPanel40->setGeometry(350, kTopBarHeight, std::max(0, m_panel2->x() - 350), m_panel4->height());
    m_sPanel42->setGeometry(m_panel2->x() + 350, kTopBarHeight,
                            std::max(0, m_scrollBar2->x() - m_panel2->x() - 325), m_panel4->height());

    if (m_measurementMode) {
        m_scrollBar2->setMaximum(995 - clientHeight);
        return;
    }
    if (printPanelShown()) {
        sScrollBar1Change();
        return;
    }
    m_renderer.drawStaticGrid(m_client->width(), clientHeight);
    showRecording();
}

void MainWindow::paintClient()
{
    QPainter painter(m_client);
    if (m_measurementMode)
        painter.drawImage(-m_scrollBar1->value(), -m_scrollBar2->value(), m_measurementPicture);
    else
        painter.drawImage(0, 0, m_live);
}

void MainWindow::repaintFromTimer()
{
    m_client->update();
}

bool MainWindow::printPanelShown() const
{
    return !m_sPanel43->isHidden();
}

void MainWindow::loadLogo()
{
    m_image1->hide();
    m_image1->setEnabled(false);
    if (QFileInfo::exists(m_logoPath)) {
        const QImage logo(m_logoPath);
        if (!logo.isNull())
            m_image1->setPixmap(QPixmap::fromImage(logo));
    }
    m_image1->setEnabled(true);
    m_image1->show();
}

void MainWindow::setRhythmLead(int lead)
{
    if (lead < 0 || lead >= kLeadCount)
        return;
    m_renderer.sweep().rhythmLead = leadAt(lead);
    const std::string_view name = kLeadNames[std::size_t(lead)];
    m_sPanel15->setText(QString::fromLatin1(name.data(), qsizetype(name.size())));
}

void MainWindow::leadLabelClicked(int lead)
{
    setRhythmLead(lead);
    // Label1 turns red at its first click and stays so.
    if (lead == leadIndex(Lead::D1))
        m_leadLabels[0]->setStyleSheet(QStringLiteral("color: red;"));
}

void MainWindow::chooseColour(bool grid)
{
    m_timer4->start();
    QColorDialog dialog(this);
    dialog.setObjectName(QStringLiteral("ColorDialog"));
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    for (int i = 0; i < QColorDialog::customCount(); ++i)
        QColorDialog::setCustomColor(i, Qt::white);
    int& setting = grid ? m_settings.gridColour : m_settings.traceColour;
    dialog.setCurrentColor(QColor(rgbFromSetting(setting)));
    if (dialog.exec() == QDialog::Accepted && dialog.selectedColor().isValid()) {
        setting = settingFromRgb(dialog.selectedColor().rgb());
        m_renderer.setColours(rgbFromSetting(m_settings.gridColour), rgbFromSetting(m_settings.traceColour));
        formResize();
        m_client->update();
    } else {
        m_timer4->start();
    }
    // The report preview is composed again with the new colour.
    if (printPanelShown())
        m_tmpImpressao->start();
}

void MainWindow::Image3Click()
{
    m_sEdit3->clear();
    m_sEdit3->show();
    m_sPanel16->hide();
    m_timer6->start();
    m_sEdit3->setFocus();
}

void MainWindow::sEdit3Exit()
{
    m_sEdit3->hide();
    const QString typed = m_sEdit3->text();
    m_sEdit3->clear();
    if (!typed.isEmpty() && engineeringPasswordMatches(m_settings.engineeringPassword, typed))
        m_sPanel16->setVisible(m_sPanel16->isHidden());
}

void MainWindow::Button7Click()
{
    m_samples.rebuildFromHistory();
    showRecording();
    m_edit1->setText(shortDateText(m_today));
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // 1. The settings file, written once.
    m_settings.windowTop = pos().y();
    m_settings.windowLeft = pos().x();
    m_settings.measurementLead = std::max(0, m_comboBox1->currentIndex());
    m_settings.devicePort = m_link->devicePort();
    m_settings.startMaximised = isMaximized();
    m_settings.portrait = m_sRadioButton1->isChecked();
    m_settingsFile.save(m_settings);
    // 2. The tables.
    if (m_sequence.closeTables)
        m_sequence.closeTables();
    // 3. The device is told to stop.
    m_link->shutdown();
    event->accept();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_client) {
        switch (event->type()) {
        case QEvent::Paint:
            paintClient();
            return true;
        case QEvent::Resize:
            formResize();
            return false;
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::DragLeave:
        case QEvent::Drop:
            return clientDragEvent(event);
        default:
            return false;
        }
    }
    if (watched == m_sEdit3 && event->type() == QEvent::FocusOut) {
        // Leaving the field for another control; a menu or another application taking the focus
        // does not count.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            sEdit3Exit();
        return false;
    }
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == m_image3) {
            Image3Click();
            return true;
        }
        if (watched == m_image1) {
            LogoWindow::showLogoWindow(m_logoPath, m_messages, this, [this] { startRepaintTimer(); });
            loadLogo();
            return true;
        }
    }
    for (int k = 0; k < kLeadCount; ++k) {
        if (watched == m_leadLabels[std::size_t(k)])
            return leadLabelEvent(k, event);
    }
    return QMainWindow::eventFilter(watched, event);
}

bool MainWindow::leadLabelEvent(int lead, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        m_pressedLead = lead;
        m_pressPosition = mouse->position().toPoint();
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (m_pressedLead != lead || !(mouse->buttons() & Qt::LeftButton) ||
            (mouse->position().toPoint() - m_pressPosition).manhattanLength() <
                QApplication::startDragDistance())
            return false;
        m_pressedLead = -1;
        auto* drag = new QDrag(m_leadLabels[std::size_t(lead)]);
        auto* data = new QMimeData;
        data->setData(QString::fromLatin1(kLeadMimeType), QByteArray::number(lead));
        drag->setMimeData(data);
        drag->exec(Qt::MoveAction);
        m_panel1->hide();
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (m_pressedLead != lead)
            return false;
        m_pressedLead = -1;
        leadLabelClicked(lead);
        return true;
    default:
        return false;
    }
}

bool MainWindow::clientDragEvent(QEvent* event)
{
    if (event->type() == QEvent::DragLeave) {
        m_panel1->hide();
        return true;
    }
    auto* drop = static_cast<QDropEvent*>(event);
    if (!drop->mimeData()->hasFormat(QString::fromLatin1(kLeadMimeType))) {
        drop->ignore();
        return true;
    }
    bool ok = false;
    const int lead = drop->mimeData()->data(QString::fromLatin1(kLeadMimeType)).toInt(&ok);
    if (!ok || lead < 0 || lead >= kLeadCount) {
        drop->ignore();
        return true;
    }
    if (event->type() == QEvent::Drop) {
        m_panel1->hide();
        setRhythmLead(lead);
        if (!m_link->state().acquiring)
            Last8SecClick();
    } else {
        // The drag picture follows the pointer.
        m_panel1->move(drop->position().toPoint() + QPoint(10, 10));
        m_panel1->show();
        m_panel1->raise();
    }
    drop->acceptProposedAction();
    return true;
}

void MainWindow::setStatusText(const QString& text)
{
    m_statusPanels[4]->setText(text);
}

void MainWindow::showBanner(const QString& text)
{
    m_sPanel44->setText(text);
    m_sPanel44->show();
    m_sPanel44->raise();
}

void MainWindow::setBannerCaption(const QString& text)
{
    m_sPanel44->setText(text);
}

void MainWindow::hideBanner()
{
    m_sPanel44->hide();
}

void MainWindow::setControl(const ControlSetting& setting)
{
    const QString name = QString::fromLatin1(setting.name);
    if (name == m_arquivo1->objectName()) {
        if (setting.enabled)
            m_arquivo1->menuAction()->setEnabled(*setting.enabled);
        if (setting.visible)
            m_arquivo1->menuAction()->setVisible(*setting.visible);
        return;
    }
    auto* w = findChild<QWidget*>(name);
    if (!w)
        return;
    if (setting.enabled)
        w->setEnabled(*setting.enabled);
    if (setting.visible)
        w->setVisible(*setting.visible);
}

void MainWindow::applyLayout(ControlLayout layout, bool recordingAllowed)
{
    for (const ControlSetting& s : controlSettings(layout, recordingAllowed, m_ckbFiltro->isChecked()))
        setControl(s);
    // A moving (marquee) bar while acquiring, a normal one otherwise.
    if (layout == ControlLayout::Acquiring)
        m_progressBar1->setRange(0, 0);
    else
        m_progressBar1->setRange(0, LeadSamples::kHistorySize);
}

void MainWindow::setProgressPosition(int position)
{
    m_progressBar1->setValue(position);
}

void MainWindow::setPortNumberText(const QString& text)
{
    m_sEdit1->setText(text);
}

void MainWindow::setDeviceCountText(const QString& text)
{
    m_sEdit2->setText(text);
    if (m_link)
        fillDeviceBox();
}

void MainWindow::setIdentificationText(const QString& text)
{
    m_edit5->setText(text);
}

void MainWindow::setCollectionFieldText(const QString& text)
{
    m_edit1->setText(text);
}

QString MainWindow::collectorName() const
{
    return m_edit2->text();
}

bool MainWindow::sendsStartStop() const
{
    return m_sCheckBox3->isChecked();
}

void MainWindow::setGainText(const QString& text)
{
    m_statusPanels[1]->setText(text);
}

void MainWindow::setFilterText(const QString& text)
{
    m_statusPanels[2]->setText(text);
}

void MainWindow::setElectrodeOff(int panelIndex, bool off)
{
    if (panelIndex < 0 || panelIndex >= kElectrodePanels)
        return;
    QLabel* p = m_electrodePanels[std::size_t(panelIndex)];
    if (p->property("electrodeOff").toBool() == off)
        return;
    p->setProperty("electrodeOff", off);
    p->setStyleSheet(off ? kElectrodeOff : kElectrodeOn);
}

void MainWindow::setStatusByteText(const QString& text)
{
    m_edit6->setText(text);
}

void MainWindow::setFilterButtonCaption(const QString& text)
{
    m_sBitBtn6->setText(text);
}

int MainWindow::filterMask() const
{
    return (m_filtro60->isChecked() ? 1 : 0) | (m_filtro40->isChecked() ? 2 : 0) |
           (m_filtro05->isChecked() ? 4 : 0);
}

void MainWindow::drawLive()
{
    m_renderer.drawBlock();
    // The picture goes to the window once per block.
    if (!m_measurementMode)
        m_client->update();
}

void MainWindow::hideReviewScrollBar()
{
    // The start of acquisition: the live sweep begins again at column 0, over the review.
    m_renderer.sweep().resetColumns();
    m_sScrollBar1->hide();
}

void MainWindow::showRecording()
{
    const int n = m_samples.count() - 2 * traceLayout().halfWidth;
    if (n > 0) {
        m_sScrollBar1->show();
        {
            const QSignalBlocker blocker(m_sScrollBar1);
            m_sScrollBar1->setMaximum(n);
            m_sScrollBar1->setValue(n);
        }
        sScrollBar1Change();
    } else {
        m_sScrollBar1->hide();
    }
    Last8SecClick();
}

void MainWindow::sScrollBar1Change()
{
    if (m_measurementMode)
        return;
    const int columns = printPanelShown() ? TraceRenderer::kPrintReviewColumns
                                          : traceLayout().halfWidth - TraceRenderer::kReviewMargin;
    m_renderer.drawReview(m_sScrollBar1->value(), std::max(0, columns));
    m_client->update();
}

void MainWindow::Last8SecClick()
{
    m_renderer.drawLast8Seconds();
    m_client->update();
}

} // namespace quorvex
