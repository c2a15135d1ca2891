#include "app/mainwindow.h"

#include "acquisition/devicelink.h"
#include "acquisition/gainfilterstatus.h"
#include "platform/clock.h"
#include "platform/serialdevicelist.h"
#include "platform/serialport.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace quorvex {

namespace {
const QString kElectrodeOn = QStringLiteral("background-color: #2e9e3e; color: white; padding: 0 4px;");
const QString kElectrodeOff = QStringLiteral("background-color: #d12b2b; color: white; padding: 0 4px;");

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
} // namespace

MainWindow::MainWindow(SerialDeviceList& devices, SerialPort& port, Clock& clock, SettingsFile settingsFile,
                       QWidget* parent)
    : QMainWindow(parent), m_settingsFile(std::move(settingsFile)), m_settings(m_settingsFile.load()),
      m_decoder(m_samples, m_status)
{
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(QStringLiteral("Lumora V 1.10"));
    setMinimumSize(1000, 550);
    setMaximumSize(1580, 1000);
    resize(1200, 800);
    move(m_settings.windowLeft, m_settings.windowTop);

    // Until the patient window decides it, the open exam may be edited and recorded.
    m_exam.ExamEditable = true;
    m_exam.RecordingAllowed = true;

    buildMenus();
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->addWidget(buildTopBar());

    m_sPanel44 = new QLabel(central);
    m_sPanel44->setObjectName(QStringLiteral("sPanel44"));
    m_sPanel44->setAlignment(Qt::AlignCenter);
    m_sPanel44->setStyleSheet(QStringLiteral("background-color: #fff3b0; font-size: 16px; padding: 8px;"));
    m_sPanel44->hide();
    column->addWidget(m_sPanel44);

    // The drawing area of the live display and review.
    auto* drawingArea = new QFrame(central);
    drawingArea->setObjectName(QStringLiteral("drawingArea"));
    drawingArea->setFrameShape(QFrame::StyledPanel);
    drawingArea->setStyleSheet(QStringLiteral("background-color: white;"));
    column->addWidget(drawingArea, 1);

    m_progressBar1 = new QProgressBar(central);
    m_progressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    m_progressBar1->setRange(0, 40000);
    m_progressBar1->setValue(0);
    m_progressBar1->setTextVisible(false);
    column->addWidget(m_progressBar1);

    column->addWidget(buildEngineeringPanel());
    m_edit1 = edit(central, "Edit1");
    m_edit2 = edit(central, "Edit2");
    m_edit1->hide();
    m_edit2->hide();
    setCentralWidget(central);
    buildStatusBar();

    m_samples.setDecoder(&m_decoder);
    m_selections = std::make_unique<GainFilterStatus>(port, clock, m_status, *this);
    m_link = std::make_unique<DeviceLink>(devices, port, clock, m_samples, m_exam, *m_selections, *this);
    m_link->setDevicePort(m_settings.devicePort);
    m_decoder.setFrameSeenHandler([this] { m_link->frameSeen(); });

    connect(m_speedButton6, &QPushButton::clicked, this, [this] { m_link->startStop(); });
    connect(m_speedButton5, &QPushButton::clicked, this, [this] { m_link->startStop(); });
    connect(m_sBitBtn5, &QPushButton::clicked, this, [this] { m_selections->gainClicked(); });
    connect(m_sBitBtn6, &QPushButton::clicked, this, [this] { m_selections->filterClicked(); });
    connect(m_checkBox1, &QCheckBox::toggled, this,
            [this](bool colon) { m_decoder.setVariant(colon ? FrameVariant::Colon : FrameVariant::Tilde); });
}

MainWindow::~MainWindow()
{
    m_decoder.setFrameSeenHandler({});
    m_samples.setDecoder(nullptr);
}

void MainWindow::buildMenus()
{
    m_arquivo1 = menuBar()->addMenu(QStringLiteral("Sair"));
    m_arquivo1->setObjectName(QStringLiteral("Arquivo1"));
    QAction* sair1 = m_arquivo1->addAction(QStringLiteral("&Sair"));
    sair1->setObjectName(QStringLiteral("Sair1"));
    connect(sair1, &QAction::triggered, this, &QWidget::close);
}

QWidget* MainWindow::buildTopBar()
{
    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("sPanel5"));
    auto* row = new QHBoxLayout(bar);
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
    auto* tabela =
        button(bar, "BitBtn1", QStringLiteral("Tabela"), QStringLiteral("Tabela de dados medidos"));
    tabela->hide();
    row->addWidget(tabela);
    row->addStretch(1);
    return bar;
}

QWidget* MainWindow::buildEngineeringPanel()
{
    // The hidden engineering panel `sPanel16`: service controls.
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("sPanel16"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(panel);
    grid->addWidget(button(panel, "SpeedButton3", QStringLiteral("Imprime laudo")), 0, 0);
    m_checkBox1 = checkBox(panel, "CheckBox1", QStringLiteral("Corvane"), true);
    m_sCheckBox3 = checkBox(panel, "sCheckBox3", QStringLiteral("Inicio/Versão"), true);
    m_ckbFiltro = checkBox(panel, "ckbFiltro", QStringLiteral("Filtro"), false);
    m_filtro60 = checkBox(panel, "Filtro60", QStringLiteral("Filtro60"), false);
    m_filtro40 = checkBox(panel, "Filtro40", QStringLiteral("Filtro40"), false);
    m_filtro05 = checkBox(panel, "Filtro05", QStringLiteral("Filtro05"), false);
    m_sEdit1 = edit(panel, "sEdit1");
    m_sEdit2 = edit(panel, "sEdit2");
    m_edit5 = edit(panel, "Edit5");
    m_edit6 = edit(panel, "Edit6");
    int column = 1;
    for (QWidget* w : std::initializer_list<QWidget*>{m_checkBox1, m_sCheckBox3, m_ckbFiltro, m_filtro60,
                                                      m_filtro40, m_filtro05})
        grid->addWidget(w, 0, column++);
    column = 0;
    for (QWidget* w : std::initializer_list<QWidget*>{m_sEdit1, m_sEdit2, m_edit5, m_edit6})
        grid->addWidget(w, 1, column++);
    panel->hide();
    return panel;
}

void MainWindow::buildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(false);
    const int widths[5] = {150, 150, 150, 550, 50};
    for (int i = 0; i < 5; ++i) {
        auto* panel = new QLabel(bar);
        panel->setObjectName(QStringLiteral("StatusBar1Panel%1").arg(i));
        panel->setMinimumWidth(widths[i]);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        bar->addWidget(panel, i == 4 ? 1 : 0);
        m_statusPanels[std::size_t(i)] = panel;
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

void MainWindow::closeEvent(QCloseEvent* event)
{
    m_settings.devicePort = m_link->devicePort();
    m_settingsFile.save(m_settings);
    m_link->shutdown();
    event->accept();
}

void MainWindow::setStatusText(const QString& text)
{
    m_statusPanels[4]->setText(text);
}

void MainWindow::showBanner(const QString& text)
{
    m_sPanel44->setText(text);
    m_sPanel44->show();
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
        m_progressBar1->setRange(0, 40000);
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

void MainWindow::setElectrodeOff(int panel, bool off)
{
    if (panel < 0 || panel >= kElectrodePanels)
        return;
    QLabel* p = m_electrodePanels[std::size_t(panel)];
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
    // No live display yet: the frames waiting to be drawn are taken as drawn.
    m_samples.framesSinceDraw = 0;
}

} // namespace quorvex
