/*
 * Builds the main window's whole widget tree in one pass and hands back a MainWindowControls value
 * holding plain pointers into it; every widget is created with a parent, so the widget tree owns
 * them and the pointers are not owners. build() puts a DrawingArea and the bottom strip into the
 * central widget, then fills the area with the top bar, the right-hand panel, the floating area
 * controls, the engineering panel and the hidden fields, and fills the status bar last. Most
 * controls start hidden or disabled. place() sets the floating children's geometry from the area's
 * current size, so its results hold only until the area changes size. The program's layouts switch
 * controls by object name through kControlNames and applyControlSetting, which resolves a name to
 * an action, a menu's action or a plain widget.
 */
#include "app/mainwindowcontrols.h"

#include "app/drawingarea.h"
#include "app/engineeringpanel.h"
#include "app/marqueeprogressbar.h"
#include "app/picturebutton.h"
#include "capture/leadsamples.h"
#include "display/tracelayout.h"
#include "windows/artwork.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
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
#include <iterator>

namespace quorvex {

namespace {
// place() subtracts this gap together with kTopBarHeight from the area height and clamps the
// result at zero, so a very short area gets zero-height label columns instead of a negative
// height.
constexpr int kLabelColumnGap = TraceLayout::kStripHeight + 5; // label columns end where the strip begins
// Review scroll bar steps.
constexpr int kReviewSmallChange = 100;
// build() uses these as the single and page step of sScrollBar1: an arrow moves the review by 100,
// a click in the trough by 500; because the range starts at 0..0, neither moves anything until a
// range is set.
constexpr int kReviewLargeChange = 500;

// The object names of the controls that the program's layouts switch, in the order of MainControl.
struct NamedControl
{
    MainControl control;
    const char* objectName;
};
// controlObjectName indexes this table directly with the MainControl value, so the entries must
// cover every enumerator in enum order; the two static_asserts below check both rules at compile
// time.
constexpr NamedControl kControlNames[] = {
    {MainControl::FileMenu, "Arquivo1"},
    {MainControl::CaptureAction, "Externo1"},
    {MainControl::ReplayAction, "Replay1"},
    {MainControl::PrintReport, "SpeedButton3"},
    {MainControl::PatientReport, "SpeedButton4"},
    {MainControl::StopRecording, "SpeedButton5"},
    {MainControl::Record, "SpeedButton6"},
    {MainControl::Measure, "SpeedButton9"},
    {MainControl::BackToEcg, "SpeedButton8"},
    {MainControl::Table, "BitBtn1"},
    {MainControl::Gain, "sBitBtn5"},
    {MainControl::Filter, "sBitBtn6"},
    {MainControl::SaveData, "sBitBtn7"},
    {MainControl::RestartMeasurement, "sBitBtn1"},
    {MainControl::UndoMeasurement, "sBitBtn2"},
    {MainControl::AutomaticMeasurement, "btnMedicaoAutomatica"},
    {MainControl::FreeCursor, "CheckBox3"},
    {MainControl::MeasurementPages, "sPageControl1"},
    {MainControl::UpperLeadTag, "sPanel12"},
    {MainControl::LowerLeadTag, "sPanel13"},
    {MainControl::HorizontalScroll, "ScrollBar1"},
    {MainControl::VerticalScroll, "ScrollBar2"},
    {MainControl::MeasurementPrompt, "sPanel39"},
    {MainControl::LimbLeadLabels, "Panel4"},
    {MainControl::ChestLeadLabels, "Panel2"},
    {MainControl::BottomStrip, "sPanel14"},
    {MainControl::ReviewScroll, "sScrollBar1"},
    {MainControl::Progress, "ProgressBar1"},
};
// A missing or extra entry would make controlObjectName return another control's name or read past
// the end of the table.
static_assert(std::size(kControlNames) == std::size_t(kMainControlCount), "one name per control");
static_assert(
    [] {
        // Evaluated during compilation: the entry at index i must name the control whose enum
        // value is i.
        for (std::size_t i = 0; i < std::size(kControlNames); ++i)
            if (kControlNames[i].control != MainControl(i))
                return false;
        return true;
    }(),
    "names in the order of MainControl");

// Creates a push button owned by parent; the object name is what findChild and applyControlSetting
// look up, so for switchable controls it must match kControlNames. An empty hint leaves the
// tooltip unset.
QPushButton* button(QWidget* parent, const char* name, const QString& caption, const QString& hint = {})
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    if (!hint.isEmpty())
        b->setToolTip(hint);
    return b;
}

QLineEdit* edit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

// A centred label with a raised panel frame, used wherever the window needs a plain panel; the
// caption defaults to empty.
QLabel* panel(QWidget* parent, const char* name, const QString& caption = {})
{
    auto* p = new QLabel(caption, parent);
    p->setObjectName(QString::fromLatin1(name));
    p->setAlignment(Qt::AlignCenter);
    p->setFrameShape(QFrame::Panel);
    p->setFrameShadow(QFrame::Raised);
    return p;
}

// The picture of the engineering access at the top of the right-hand panel.
QPixmap engineeringPicture(int width, int height)
{
    // Everything is drawn in proportion to width and height, so the picture scales with the size
    // asked for; the right-hand panel asks for its own width minus 14 by 56 pixels.
    QPixmap pixmap(width, height);
    pixmap.fill(QColor(0xf4, 0xf7, 0xfb));
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x1d, 0x4e, 0x89), 2.5));
    QPainterPath wave;
    // The baseline sits at 55% of the height: for the 56-pixel picture that is y = 30.8.
    const double mid = height * 0.55;
    wave.moveTo(6, mid);
    // One tenth of the width left after a 6-pixel margin on each side, so every x from 6 + step *
    // 0 to 6 + step * 10 stays inside 6 .. width - 6.
    const double step = (width - 12) / 10.0;
    wave.lineTo(6 + step * 3, mid);
    wave.lineTo(6 + step * 3.6, mid - height * 0.12);
    wave.lineTo(6 + step * 4.0, mid);
    wave.lineTo(6 + step * 4.4, mid + height * 0.12);
    // The largest excursion, 42% of the height above the baseline, reaches 13% of the height from
    // the top.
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
    // The caption is drawn last, over the wave, in an 18-pixel band at the top.
    p.drawText(QRect(0, 2, width, 18), Qt::AlignCenter, QStringLiteral("Lumora"));
    return pixmap;
}

// Fills the top bar sPanel5 with one row: first the acquisition buttons, then the measurement-mode
// buttons, with pointers kept in c; c.sPanel5 is set only after the row is complete.
void buildTopBar(MainWindowControls& c, QWidget* parent)
{
    auto* bar = new QFrame(parent);
    bar->setObjectName(QStringLiteral("sPanel5"));
    bar->setFrameShape(QFrame::StyledPanel);
    bar->setAutoFillBackground(true);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 3, 4, 3);
    c.sBitBtn7 = button(bar, "sBitBtn7", QStringLiteral("Salva Dados"));
    c.speedButton4 =
        button(bar, "SpeedButton4", QStringLiteral("Laudo Paciente"), QStringLiteral("Dados do paciente"));
    c.speedButton6 = button(bar, "SpeedButton6", QStringLiteral("Registra ECG"), QStringLiteral("Grava ECG"));
    c.speedButton5 = button(bar, "SpeedButton5", QStringLiteral("Parar registro"),
                            QStringLiteral("Para gravação ou replay"));
    // Stop recording and Gain start disabled and Filter starts hidden; other code must enable or
    // show them.
    c.speedButton5->setEnabled(false);
    c.sBitBtn5 = button(bar, "sBitBtn5", QStringLiteral("Ganho"), QStringLiteral("Altera ganho de ECG"));
    c.sBitBtn5->setEnabled(false);
    c.sBitBtn6 = button(bar, "sBitBtn6", QStringLiteral("Filtro"));
    c.sBitBtn6->hide();
    c.speedButton9 = button(bar, "SpeedButton9", QStringLiteral("Medições"),
                            QStringLiteral("Mostra curvas para medições"));
    for (QWidget* w : std::initializer_list<QWidget*>{c.sBitBtn7, c.speedButton4, c.speedButton6,
                                                      c.speedButton5, c.sBitBtn5, c.sBitBtn6, c.speedButton9})
        row->addWidget(w);
    // Measurement mode's controls, hidden until it is entered.
    c.speedButton8 = button(bar, "SpeedButton8", QStringLiteral("Voltar para ECG"),
                            QStringLiteral("Volta para aquisição de sinal de ECG"));
    c.speedButton8->setEnabled(false);
    c.sBitBtn1 = button(bar, "sBitBtn1", QStringLiteral("Reiniciar medições "));
    c.sBitBtn2 = button(bar, "sBitBtn2", QStringLiteral("Desfazer  medição"));
    c.checkBox3 = new QCheckBox(QStringLiteral("Cursor livre"), bar);
    c.checkBox3->setObjectName(QStringLiteral("CheckBox3"));
    c.checkBox3->setChecked(true);
    c.automaticMeasurement =
        button(bar, "btnMedicaoAutomatica", QStringLiteral("Medição automática"),
               QStringLiteral("Marca P, QRS, T, RR, linhas de base e ponto J automaticamente"));
    c.bitBtn1 = button(bar, "BitBtn1", QStringLiteral("Tabela"), QStringLiteral("Tabela de dados medidos"));
    // Nothing in c points to this button, so later code can reach it only through its object name.
    auto* backToDatabase = button(bar, "sSpeedButton6", QStringLiteral("Voltar para o Banco de dados"));
    for (QWidget* w : std::initializer_list<QWidget*>{c.speedButton8, c.sBitBtn1, c.sBitBtn2, c.checkBox3,
                                                      c.automaticMeasurement, c.bitBtn1, backToDatabase}) {
        w->hide();
        row->addWidget(w);
    }
    // The stretch keeps the buttons packed at the left edge as the bar widens.
    row->addStretch(1);
    c.sPanel5 = bar;
}

// The picture of a page in one orientation, for the buttons beside "Retrato" and "Paisagem".
QIcon pageIcon(bool landscape)
{
    // The sheet is centred in a 32x32 transparent pixmap: for portrait, 21x30, its top-left corner
    // is ((32 - 21) / 2, (32 - 30) / 2) = (5, 1).
    const QSize page = landscape ? QSize(30, 21) : QSize(21, 30);
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    const QRect sheet(QPoint((32 - page.width()) / 2, (32 - page.height()) / 2), page);
    p.fillRect(sheet, Qt::white);
    p.setPen(QColor(0x1d, 0x4e, 0x89));
    // Shrunk by one pixel so the one-pixel outline falls inside the filled sheet rather than
    // beside it.
    p.drawRect(sheet.adjusted(0, 0, -1, -1));
    // Three rows of trace.
    for (int row = 1; row <= 3; ++row) {
        // Rows at the quarter heights with integer division: for portrait, height 30, the offsets
        // are 7, 15 and 22 below the top.
        const int y = sheet.top() + row * page.height() / 4;
        p.drawLine(sheet.left() + 3, y, sheet.right() - 3, y);
    }
    return QIcon(pixmap);
}

// Builds the print panel inside the right-hand panel: preview, two orientation choices each with a
// page picture, the amplitudes switch, and OK and Cancel; only the pointers kept in c are
// reachable without a name lookup.
QWidget* buildPrintPanel(MainWindowControls& c, QWidget* parent)
{
    // The print panel `sPanel43`, hidden until printing.
    auto* print = new QFrame(parent);
    print->setObjectName(QStringLiteral("sPanel43"));
    print->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(print);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setHorizontalSpacing(4);
    grid->setColumnStretch(1, 1);
    c.printPreview = new QLabel(print);
    c.printPreview->setObjectName(QStringLiteral("printPreview"));
    c.printPreview->setFixedSize(MainWindowControls::kPrintPreviewSize,
                                 MainWindowControls::kPrintPreviewSize);
    c.printPreview->setAlignment(Qt::AlignCenter);
    auto* portraitButton = new QToolButton(print);
    portraitButton->setObjectName(QStringLiteral("sSpeedButton2"));
    portraitButton->setIcon(pageIcon(false));
    portraitButton->setIconSize(QSize(26, 26));
    portraitButton->setAutoRaise(true);
    c.sRadioButton1 = new QRadioButton(QStringLiteral("Retrato"), print);
    c.sRadioButton1->setObjectName(QStringLiteral("sRadioButton1"));
    auto* landscapeButton = new QToolButton(print);
    landscapeButton->setObjectName(QStringLiteral("sSpeedButton5"));
    landscapeButton->setIcon(pageIcon(true));
    landscapeButton->setIconSize(QSize(26, 26));
    landscapeButton->setAutoRaise(true);
    c.sRadioButton2 = new QRadioButton(QStringLiteral("Paisagem"), print);
    c.sRadioButton2->setObjectName(QStringLiteral("sRadioButton2"));
    c.ckbMedicoes = new QCheckBox(QStringLiteral("c/ Amplitudes"), print);
    c.ckbMedicoes->setObjectName(QStringLiteral("ckbMedicoes"));
    c.sBitBtn3 = button(print, "sBitBtn3", QStringLiteral("Cancelar"));
    c.sBitBtn4 = button(print, "sBitBtn4", QStringLiteral("OK"));
    auto* plain = button(print, "Button6", QStringLiteral("Button6"));
    plain->hide(); // never visible
    // The lambdas capture these radio pointers, not c: c refers to a local of build() that is
    // returned by value, so a captured reference to it would dangle.
    QRadioButton* portrait = c.sRadioButton1;
    QRadioButton* landscape = c.sRadioButton2;
    // A click on the page picture checks its radio button; both radios share the print frame as
    // parent, so Qt's auto-exclusivity unchecks the other one. The radio as context object drops
    // the connection if the radio is destroyed.
    QObject::connect(portraitButton, &QToolButton::clicked, portrait,
                     [portrait] { portrait->setChecked(true); });
    QObject::connect(landscapeButton, &QToolButton::clicked, landscape,
                     [landscape] { landscape->setChecked(true); });
    // Grid rows: the preview across both columns in row 0, portrait in row 1, landscape in row 2,
    // the amplitudes switch in row 3, Cancel and OK in row 4 and the hidden Button6 in row 5.
    grid->addWidget(c.printPreview, 0, 0, 1, 2, Qt::AlignHCenter);
    grid->addWidget(portraitButton, 1, 0);
    grid->addWidget(c.sRadioButton1, 1, 1);
    grid->addWidget(landscapeButton, 2, 0);
    grid->addWidget(c.sRadioButton2, 2, 1);
    grid->addWidget(c.ckbMedicoes, 3, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(c.sBitBtn3);
    buttons->addWidget(c.sBitBtn4);
    grid->addLayout(buttons, 4, 0, 1, 2);
    grid->addWidget(plain, 5, 0);
    print->hide();
    return print;
}

// A panel that shows one measured value.
QLabel* resultPanel(QWidget* parent, const QString& name)
{
    // A sunken, white, bold monospace panel at least 74 pixels wide; it starts with two spaces
    // rather than empty text.
    auto* p = new QLabel(QStringLiteral("  "), parent);
    p->setObjectName(name);
    p->setAlignment(Qt::AlignCenter);
    p->setFrameShape(QFrame::Panel);
    p->setFrameShadow(QFrame::Sunken);
    p->setMinimumWidth(74);
    p->setStyleSheet(QStringLiteral("background-color: white; font-family: 'Courier New', monospace; "
                                    "font-weight: bold;"));
    return p;
}

// "Intervalos": the ten interval, rate and axis values in the order of the results, in the panels
// named sPanel29 .. sPanel38 (the heart rate in `sPanel34`, RR in `sPanel35`).
QWidget* buildIntervalPage(MainWindowControls& c, QWidget* parent)
{
    static constexpr const char* kCaptions[kIntervalCount] = {"P",  "PRi", "QRS", "QT",    "QTc",
                                                              "RR", "FC",  "SÂP", "SÂQRS", "SÂT"};
    // Panel number for each result index; intervalPanels keeps result order, so row 5 (RR) holds
    // sPanel35 and row 6 (FC) holds sPanel34.
    static constexpr int kPanels[kIntervalCount] = {29, 30, 31, 32, 33, 35, 34, 36, 37, 38};
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("sTabSheet1"));
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(4, 6, 4, 4);
    grid->setVerticalSpacing(3);
    for (int i = 0; i < kIntervalCount; ++i) {
        grid->addWidget(new QLabel(QString::fromUtf8(kCaptions[i]), page), i, 0);
        // Code that fills values indexes intervalPanels in the kCaptions order; the object name
        // matters only to lookups by name.
        c.intervalPanels[std::size_t(i)] = resultPanel(page, QStringLiteral("sPanel%1").arg(kPanels[i]));
        grid->addWidget(c.intervalPanels[std::size_t(i)], i, 1);
    }
    // The empty row after the last result takes the spare height, keeping the rows packed at the
    // top of the page.
    grid->setRowStretch(kIntervalCount, 1);
    return page;
}

// "Desnível ST": the lead shown and measured, the radio buttons named sRadioButton3 ..
// sRadioButton14 in `sRadioGroup1`, each beside its ST panel, named sPanel17 .. sPanel28.
QWidget* buildStPage(MainWindowControls& c, QWidget* parent)
{
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("sTabSheet2"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(2, 4, 2, 2);
    auto* group = new QGroupBox(page);
    group->setObjectName(QStringLiteral("sRadioGroup1"));
    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setVerticalSpacing(2);
    // One row per lead: lead k gets sRadioButton(3 + k) and sPanel(17 + k), so k = 0 gives
    // sRadioButton3 and sPanel17. All radios share the group as parent and so exclude each other;
    // none is checked here.
    for (int k = 0; k < kLeadCount; ++k) {
        const std::string_view name = kLeadNames[std::size_t(k)];
        // The lead name is a string_view, which need not end in a null, so its size is passed
        // explicitly.
        auto* radio = new QRadioButton(QString::fromLatin1(name.data(), qsizetype(name.size())), group);
        radio->setObjectName(QStringLiteral("sRadioButton%1").arg(3 + k));
        c.stLeadButtons[std::size_t(k)] = radio;
        c.stPanels[std::size_t(k)] = resultPanel(group, QStringLiteral("sPanel%1").arg(17 + k));
        grid->addWidget(radio, k, 0);
        grid->addWidget(c.stPanels[std::size_t(k)], k, 1);
    }
    column->addWidget(group);
    column->addStretch(1);
    return page;
}

void buildRightPanel(MainWindowControls& c, QWidget* parent)
{
    auto* side = new QFrame(parent);
    side->setObjectName(QStringLiteral("sPanel1"));
    side->setFrameShape(QFrame::StyledPanel);
    side->setAutoFillBackground(true);
    auto* col = new QVBoxLayout(side);
    col->setContentsMargins(6, 6, 6, 6);
    const int width = MainWindowControls::kRightPanelWidth;

    c.image3 = new PictureButton(side);
    c.image3->setObjectName(QStringLiteral("Image3"));
    // The picture is painted 14 pixels narrower than the panel and 56 pixels high.
    c.image3->setPixmap(engineeringPicture(width - 14, 56));
    c.image3->setFrameShape(QFrame::Panel);
    col->addWidget(c.image3);

    c.sEdit3 = new QLineEdit(side);
    c.sEdit3->setObjectName(QStringLiteral("sEdit3"));
    // The field masks what is typed and starts hidden, so something else must show it.
    c.sEdit3->setEchoMode(QLineEdit::Password);
    c.sEdit3->setStyleSheet(QStringLiteral("lineedit-password-character: 42;")); // "*"
    c.sEdit3->hide();
    col->addWidget(c.sEdit3);

    // `sSpeedButton1`: the About window with its full picture.
    c.sSpeedButton1 = new QToolButton(side);
    c.sSpeedButton1->setObjectName(QStringLiteral("sSpeedButton1"));
    c.sSpeedButton1->setIcon(QPixmap::fromImage(aboutEmblem(96)));
    c.sSpeedButton1->setIconSize(QSize(96, 96));
    c.sSpeedButton1->setAutoRaise(true);
    col->addWidget(c.sSpeedButton1, 0, Qt::AlignHCenter);

    // The logo `Image1` in `sPanel41`.
    auto* sPanel41 = new QFrame(side);
    sPanel41->setObjectName(QStringLiteral("sPanel41"));
    sPanel41->setFrameShape(QFrame::Panel);
    auto* logoBox = new QVBoxLayout(sPanel41);
    logoBox->setContentsMargins(2, 2, 2, 2);
    c.image1 = new PictureButton(sPanel41);
    c.image1->setObjectName(QStringLiteral("Image1"));
    // Fixed box with scaled contents: any logo is stretched to exactly width - 20 by 90 pixels,
    // whatever its aspect ratio.
    c.image1->setFixedSize(width - 20, 90);
    c.image1->setScaledContents(true);
    c.image1->setCursor(Qt::PointingHandCursor);
    logoBox->addWidget(c.image1);
    col->addWidget(sPanel41);

    // Measurement pages, hidden until measurement mode.
    auto* pages = new QTabWidget(side);
    pages->setObjectName(QStringLiteral("sPageControl1"));
    pages->addTab(buildIntervalPage(c, pages), QStringLiteral("Intervalos"));
    pages->addTab(buildStPage(c, pages), QStringLiteral("Desnível ST"));
    // Both page tabs fit side by side in the narrow panel.
    pages->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 3px 4px; }"));
    pages->hide();
    c.sPageControl1 = pages;
    // Stretch factor 1 gives the measurement pages the spare height of the panel whenever they are
    // shown.
    col->addWidget(pages, 1);

    // The print panel sits below the pages in the same column; the closing stretch takes any
    // height left when both are hidden.
    c.sPanel43 = buildPrintPanel(c, side);
    col->addWidget(c.sPanel43);
    col->addStretch(1);
    c.sPanel1 = side;
}

void buildAreaControls(MainWindowControls& c, QWidget* parent)
{
    // Measurement mode's scroll bars, prompt and lead tags, and the report's cover panels.
    c.scrollBar1 = new QScrollBar(Qt::Horizontal, parent);
    c.scrollBar1->setObjectName(QStringLiteral("ScrollBar1"));
    c.scrollBar2 = new QScrollBar(Qt::Vertical, parent);
    c.scrollBar2->setObjectName(QStringLiteral("ScrollBar2"));
    c.sPanel39 = panel(parent, "sPanel39");
    c.sPanel12 = panel(parent, "sPanel12", QStringLiteral("D1"));
    c.sPanel13 = panel(parent, "sPanel13", QStringLiteral("aVF"));
    c.sPanel40 = panel(parent, "sPanel40");
    c.sPanel42 = panel(parent, "sPanel42");
    // Blank: they hide the review beyond the stretch that is printed.
    for (QLabel* cover : {c.sPanel40, c.sPanel42}) {
        cover->setAutoFillBackground(true);
        QPalette palette = cover->palette();
        palette.setColor(QPalette::Window, Qt::white);
        cover->setPalette(palette);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{c.scrollBar1, c.scrollBar2, c.sPanel39, c.sPanel12,
                                                      c.sPanel13, c.sPanel40, c.sPanel42})
        w->hide();

    // The message banner.
    c.sPanel44 = panel(parent, "sPanel44");
    // The banner sits above the traces; place() centres it and raises it over its siblings.
    c.sPanel44->setStyleSheet(QStringLiteral("background-color: #fff3b0; font-size: 16px; padding: 8px;"));
    c.sPanel44->hide();
}

void buildHiddenFields(MainWindowControls& c, QWidget* parent)
{
    // Values that travel between windows, and the data-aware picture of the exam's recording.
    c.edit1 = edit(parent, "Edit1");
    c.edit2 = edit(parent, "Edit2");
    auto* edit3 = edit(parent, "Edit3");
    auto* edit4 = edit(parent, "Edit4");
    auto* txtHora = edit(parent, "txtHora");
    // In the Qt mask, 9 is an optional digit and 0 a required one, so the first hour digit may be
    // left out; blanks show as "_".
    txtHora->setInputMask(QStringLiteral("90:00:00;_"));
    auto* memoLaudo = new QPlainTextEdit(parent);
    memoLaudo->setObjectName(QStringLiteral("memoLaudo"));
    auto* dbImage1 = new QLabel(parent);
    dbImage1->setObjectName(QStringLiteral("DBImage1"));
    for (QWidget* w :
         std::initializer_list<QWidget*>{c.edit1, c.edit2, edit3, edit4, txtHora, memoLaudo, dbImage1})
        w->hide();
}

void buildStatusBar(MainWindowControls& c, QMainWindow& window)
{
    QStatusBar* bar = window.statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(false);
    // Five panels; only the last, 50 wide, gets stretch factor 1 below and takes the remaining
    // width of the bar.
    const int widths[MainWindowControls::kStatusPanels] = {150, 150, 150, 550, 50};
    for (int i = 0; i < MainWindowControls::kStatusPanels; ++i) {
        auto* p = new QLabel(bar);
        p->setObjectName(QStringLiteral("StatusBar1Panel%1").arg(i));
        p->setMinimumWidth(widths[i]);
        p->setFrameShape(QFrame::Panel);
        p->setFrameShadow(QFrame::Sunken);
        bar->addWidget(p, i == MainWindowControls::kStatusPanels - 1 ? 1 : 0);
        c.statusPanels[std::size_t(i)] = p;
    }
    // Panel 3, the 550-wide one, holds the electrode row through its own layout rather than text.
    QLabel* electrodes = c.statusPanels[3];
    auto* row = new QHBoxLayout(electrodes);
    row->setContentsMargins(4, 1, 4, 1);
    row->setSpacing(3);
    row->addWidget(new QLabel(QStringLiteral("Eletrodos Inop.:"), electrodes));
    const char* names[StatusReport::kElectrodePanels] = {
        "sPanel2", "sPanel3", "sPanel4", "sPanel6", "sPanel7", "sPanel8", "sPanel9", "sPanel10", "sPanel11"};
    const char* captions[StatusReport::kElectrodePanels] = {"RA", "LA", "LL", "V1", "V2",
                                                            "V3", "V4", "V5", "V6"};
    for (int i = 0; i < StatusReport::kElectrodePanels; ++i) {
        auto* p = new QLabel(QString::fromLatin1(captions[i]), electrodes);
        p->setObjectName(QString::fromLatin1(names[i]));
        p->setAlignment(Qt::AlignCenter);
        // Nothing is known of the electrodes until the device has reported.
        p->setStyleSheet(MainWindowControls::electrodeStyle(MainWindowControls::Electrode::Unknown));
        // Both dynamic properties start false, matching the Unknown style set just above, until a
        // report changes them.
        p->setProperty("electrodeKnown", false);
        p->setProperty("electrodeOff", false);
        row->addWidget(p);
        c.electrodePanels[std::size_t(i)] = p;
    }
    row->addStretch(1);
}
} // namespace

// The central widget and area come first because the builders below parent their controls to
// c.area; the status bar is filled last and needs the window itself.
MainWindowControls MainWindowControls::build(QMainWindow& window)
{
    MainWindowControls c;
    auto* central = new QWidget(&window);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    c.area = new DrawingArea(central);
    column->addWidget(c.area, 1);

    // The bottom strip `sPanel14`: the review scroll bar and the progress bar.
    c.sPanel14 = new QFrame(central);
    c.sPanel14->setObjectName(QStringLiteral("sPanel14"));
    auto* bottom = new QHBoxLayout(c.sPanel14);
    bottom->setContentsMargins(2, 2, 2, 2);
    c.sScrollBar1 = new QScrollBar(Qt::Horizontal, c.sPanel14);
    c.sScrollBar1->setObjectName(QStringLiteral("sScrollBar1"));
    // An empty range until a recording sets one, so the hidden review bar cannot move before there
    // is anything to review.
    c.sScrollBar1->setRange(0, 0);
    c.sScrollBar1->setSingleStep(kReviewSmallChange);
    c.sScrollBar1->setPageStep(kReviewLargeChange);
    c.sScrollBar1->hide();
    c.progressBar1 = new MarqueeProgressBar(c.sPanel14);
    c.progressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    c.progressBar1->setTextVisible(false);
    c.progressBar1->setFixedWidth(260);
    // The stream's bytes in the history ring; position 0 until something moves it.
    c.progressBar1->setRange(0, LeadSamples::kHistorySize);
    c.progressBar1->setValue(0);
    bottom->addWidget(c.sScrollBar1, 1);
    bottom->addStretch(0);
    bottom->addWidget(c.progressBar1);
    c.sPanel14->setFixedHeight(24);
    column->addWidget(c.sPanel14);
    window.setCentralWidget(central);

    // The top bar, right panel, area controls and engineering panel float on the area; none gets a
    // size until place() runs.
    buildTopBar(c, c.area);
    buildRightPanel(c, c.area);
    buildAreaControls(c, c.area);
    c.engineering = new EngineeringPanel(c.area);
    buildHiddenFields(c, c.area);
    buildStatusBar(c, window);
    return c;
}

// Unknown breaks out of the switch to the grey style at the end, which also serves any value
// outside the three enumerators.
QString MainWindowControls::electrodeStyle(Electrode shown)
{
    switch (shown) {
    case Electrode::Off:
        return QStringLiteral("background-color: #d12b2b; color: white; padding: 0 4px;");
    case Electrode::Contact:
        return QStringLiteral("background-color: #2e9e3e; color: white; padding: 0 4px;");
    case Electrode::Unknown:
        break;
    }
    return QStringLiteral("background-color: #c8c8c8; color: #555555; padding: 0 4px;");
}

// An empty string clears the style sheet, returning the widget to its default look.
QString MainWindowControls::gapNoticeStyle(bool shown)
{
    return shown
               ? QStringLiteral("background-color: #d12b2b; color: white; font-weight: bold; padding: 0 4px;")
               : QString();
}

void MainWindowControls::place()
{
    const int w = area->width();
    const int h = area->height();
    // The left part ends where the right panel begins; if the area is narrower than
    // kRightPanelWidth, right is 0 and the panel starts at x 0.
    const int right = std::max(0, w - kRightPanelWidth);
    // Height left for the label columns below the top bar and above the bottom gap, never below
    // zero.
    const int labelHeight = std::max(0, h - kTopBarHeight - kLabelColumnGap);
    const int labelWidth = DrawingArea::kLabelColumnWidth;
    sPanel1->setGeometry(right, 0, kRightPanelWidth, h);
    sPanel5->setGeometry(0, 0, right, kTopBarHeight);
    area->placeLabelColumns(kTopBarHeight, labelHeight);
    // A 520x44 banner centred in the left part: with right = 1000 its x is (1000 - 520) / 2 = 240;
    // narrower than 520 clamps x to 0.
    sPanel44->setGeometry(std::max(0, (right - 520) / 2), kTopBarHeight + 8, 520, 44);
    // The panel is at most 900 wide and otherwise 80 narrower than the left part: right = 1000
    // gives 900, right = 500 gives 420.
    engineering->setGeometry(labelWidth + 20, kTopBarHeight + 60, std::min(right - 80, 900), 210);
    // The horizontal bar spans the bottom of the left part and the vertical bar its right edge
    // below the top bar, each kScrollBarSize thick.
    scrollBar1->setGeometry(0, h - kScrollBarSize, right, kScrollBarSize);
    scrollBar2->setGeometry(right - kScrollBarSize, kTopBarHeight, kScrollBarSize, h - kTopBarHeight);
    sPanel39->setGeometry(labelWidth + 20, kTopBarHeight + 4, 500, 30);
    // The lead tags sit at fixed heights, 180 and 400, just right of the label column, whatever
    // the area's height.
    sPanel12->setGeometry(labelWidth, 180, 50, 24);
    sPanel13->setGeometry(labelWidth, 400, 50, 24);
    // Raised in this order so that the engineering panel ends on top, then the banner, then the
    // top bar, over the other children.
    sPanel5->raise();
    sPanel44->raise();
    engineering->raise();
}

// Indexes the table directly; control must be a real MainControl below kMainControlCount.
const char* controlObjectName(MainControl control)
{
    return kControlNames[std::size_t(control)].objectName;
}

// Looks the name up as an action first, then as a widget; a QMenu found as a widget is switched
// through its menuAction, because its entry in the menu bar is enabled and shown through that
// action.
void applyControlSetting(QMainWindow& window, const ControlSetting& setting)
{
    const QString name = QString::fromLatin1(controlObjectName(setting.control));
    QAction* action = window.findChild<QAction*>(name);
    QWidget* widget = action ? nullptr : window.findChild<QWidget*>(name);
    if (auto* menu = qobject_cast<QMenu*>(widget)) {
        action = menu->menuAction();
        widget = nullptr;
    }
    // Enabled and visible are each applied only when the setting carries them, so one can change
    // while the other stays; a name that matches nothing is ignored.
    if (action) {
        if (setting.enabled)
            action->setEnabled(*setting.enabled);
        if (setting.visible)
            action->setVisible(*setting.visible);
    } else if (widget) {
        if (setting.enabled)
            widget->setEnabled(*setting.enabled);
        if (setting.visible)
            widget->setVisible(*setting.visible);
    }
}

} // namespace quorvex
