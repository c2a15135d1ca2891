/*
 * Tests of the main window's print panel and exam export, run through named widgets with fakes in
 * place of the devices, clock, messages, PDF renderer, viewer and file chooser. PrintRig writes a
 * settings file that points the reports folder into a temporary folder, builds and shows the
 * window, and can fill it with a sample recording. Tests then press SpeedButton3 to enter print
 * mode and sBitBtn4 (OK) or sBitBtn3 (Cancel), and check what the fakes recorded: composed pages,
 * opened files, messages, clock waits and the settings saved on close. Timed steps only move when
 * a test advances the fake clock.
 */
#include "app/mainwindow.h"
#include "app/printbinding.h"
#include "app/programwindows.h"
#include "export/exportformat.h"
#include "fakes/fakeclock.h"
#include "fakes/fakedocumentviewer.h"
#include "fakes/fakefilechooser.h"
#include "fakes/fakemessagesink.h"
#include "fakes/fakepdfrenderer.h"
#include "fakes/fakeserialdevicelist.h"
#include "fakes/fakeserialport.h"
#include "report/reportoutput.h"
#include "report/sampleexam.h"
#include "storage/datamodule.h"
#include "storage/examwindowtexts.h"
#include "support/nextmodal.h"
#include "windows/saveconfirmationwindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace quorvex {
namespace {

// Set both as the exam's Nome and as the patient window's Edit01, so reportPath matches whichever
// of the two the report takes its name from.
const QString kPatient = QStringLiteral("Maria da Silva");

// The main window with fakes behind it, a recording shown for review and the reports folder in a
// temporary folder. With `programWindows` the save-confirmation window and the patient window's
// texts are there too.
struct PrintRig
{
    // prepare can add or override settings keys before the window reads the file.
    explicit PrintRig(bool programWindows = true, const std::function<void(QSettings&)>& prepare = {})
    {
        {
            // Kept in its own scope so this QSettings is destroyed, and its values flushed to the
            // file, before MainWindow is built and reads them.
            QSettings s(settingsPath(), QSettings::IniFormat);
            s.setValue(QStringLiteral("Form/PastaLaudos"), reportsFolder());
            if (prepare)
                prepare(s);
        }
        // The fakes are members declared before window, so they are built before it and destroyed
        // after it.
        window = std::make_unique<MainWindow>(devices, port, clock, SettingsFile(settingsPath()), messages);
        window->attachDocumentServices(pdf, viewer, files);
        if (programWindows) {
            windows = std::make_unique<ProgramWindows>(*window, nullptr, &files);
            // The patient window's name field; tests that print this text rely on it differing
            // from nothing else unless they change it.
            windows->examWindowTexts().Edit01 = kPatient;
        }
        window->exam().Nome = kPatient;
        window->resize(1260, 820);
        window->show();
        // Lets the shown window lay itself out and paint, so the tests can read its pixels at
        // once.
        QApplication::processEvents();
    }
    ~PrintRig()
    {
        // ProgramWindows was built over *window, so it is released first and never outlives the
        // window.
        windows.reset();
        window.reset();
    }
    // 8.3 s of the simulated device, shown as at the end of a recording.
    void record()
    {
        // Fills the capture with the sample signal; pressing Button7 then shows it for review.
        testing::recordSampleEcg(window->session().capture().samplesForTesting());
        button("Button7")->click();
    }
    // The settings file lives in the temporary folder, so each rig starts from a fresh file and
    // removes it at the end.
    QString settingsPath() const { return dir.filePath(QStringLiteral("Quorvex.INI")); }
    QString reportsFolder() const { return dir.filePath(QStringLiteral("laudos")); }
    QString reportPath() const
    {
        // The naming rule under test: exam number text, then patient name, then ".pdf", with no
        // separator.
        return QDir(reportsFolder()).filePath(window->exam().Exame.text() + kPatient + ".pdf");
    }
    // A new QSettings reads the file as it is now, so calling this after close shows what the
    // window saved.
    QSettings written() const { return QSettings(settingsPath(), QSettings::IniFormat); }
    template <typename T>
    T* find(const char* name) const
    {
        // findChild searches all descendants by object name; a missing widget records a failure
        // naming it, and null is returned.
        T* w = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QPushButton* button(const char* name) const { return find<QPushButton>(name); }
    QAction* action(const char* name) const { return find<QAction>(name); }
    // Uses the widget's own hidden flag rather than isVisible, so the answer does not depend on
    // its parents.
    bool shown(const char* name) const { return !find<QWidget>(name)->isHidden(); }

    // Declared first, so it is destroyed after every other member.
    QTemporaryDir dir;
    FakeSerialDeviceList devices{{"/dev/ttyUSB0"}};
    FakeSerialPort port;
    FakeClock clock;
    FakeMessageSink messages;
    FakePdfRenderer pdf;
    FakeDocumentViewer viewer;
    FakeFileChooser files;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<ProgramWindows> windows;
};

using testing::NextModal;

// Columns of the review area that are white from top to bottom.
bool whiteColumn(const QImage& picture, int x, int bottom)
{
    // Starts at row 1 and stops before bottom, so only rows 1 to bottom − 1 of column x must be
    // pure white.
    for (int y = 1; y < bottom; ++y)
        if (picture.pixel(x, y) != qRgb(255, 255, 255))
            return false;
    return true;
}

// Pixels of a band of rows drawn in a colour over white, antialiased or not: each channel lies
// the same share of the way from white to the colour.
int tintedPixels(const QImage& picture, QRgb colour, int y0, int y1)
{
    // Counts pixels whose channels all lie the same share of the way from white to the colour;
    // rows y0 to y1 − 1 are clamped to the picture.
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(picture.height(), y1); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = picture.pixel(x, y);
            double share = -1;
            bool tinted = true;
            for (const auto& [pixel, ink] :
                 {std::pair{qRed(p), qRed(colour)}, std::pair{qGreen(p), qGreen(colour)},
                  std::pair{qBlue(p), qBlue(colour)}}) {
                // A channel of the colour that is nearly white gives no share; the pixel's channel
                // must then be nearly white too.
                if (ink > 250) {
                    tinted = tinted && pixel > 250;
                    continue;
                }
                // Example with the colour (219, 255, 219) and a red channel of 237: (255 − 237) /
                // (255 − 219) = 0.5.
                const double s = double(255 - pixel) / (255 - ink);
                // Every share must agree with the previous one within 0.2, so a grey or
                // differently tinted pixel is rejected.
                tinted = tinted && (share < 0 || std::abs(s - share) < 0.2);
                share = s;
            }
            // A share of 0.3 or less, such as pure white with share 0, is not counted; a colour
            // with all channels above 250 leaves share at −1 and counts nothing.
            n += tinted && share > 0.3 ? 1 : 0;
        }
    }
    return n;
}

TEST(PrintPanel, OpensInPrintModeAndCancelGivesTheWindowBackWithoutWriting)
{
    // Portrait (0) is stored before the window starts, so the test can show that Cancel leaves it
    // unchanged.
    PrintRig rig(true, [](QSettings& s) { s.setValue(QStringLiteral("Form/PRINTER"), 0); });
    rig.record();
    const TraceLayout l = rig.window->traceLayout();
    // Proves the column past x 390 is drawn before print mode, so its later whiteness comes from
    // the cover panels.
    ASSERT_FALSE(whiteColumn(rig.window->livePicture(), 40 + 355, l.stripTop()));
    // The print grid colour action is disabled outside print mode.
    EXPECT_FALSE(rig.action("CordaGardedeimpresso1")->isEnabled());

    // SpeedButton3 enters print mode.
    rig.button("SpeedButton3")->click();
    EXPECT_TRUE(rig.window->printMode());
    EXPECT_TRUE(rig.action("CordaGardedeimpresso1")->isEnabled());
    for (const char* name : {"sPanel43", "sPanel40", "sPanel42", "sPanel14", "sScrollBar1"})
        EXPECT_TRUE(rig.shown(name)) << name;
    for (const char* name : {"SpeedButton4", "SpeedButton5", "SpeedButton6", "SpeedButton9", "BitBtn1",
                             "sBitBtn5", "sBitBtn6", "sBitBtn7", "ProgressBar1"})
        EXPECT_FALSE(rig.shown(name)) << name;
    for (const char* name :
         {"SpeedButton3", "SpeedButton6", "SpeedButton8", "SpeedButton9", "sBitBtn5", "sBitBtn6"})
        EXPECT_FALSE(rig.button(name)->isEnabled()) << name;
    // The review is 350 columns wide from x 40; the cover panels hide the rest.
    EXPECT_FALSE(whiteColumn(rig.window->livePicture(), 40 + 349, l.stripTop()));
    EXPECT_TRUE(whiteColumn(rig.window->livePicture(), 40 + 355, l.stripTop()));
    EXPECT_EQ(rig.find<QWidget>("sPanel40")->x(), 350);
    // The page in the panel, portrait as "Retrato" is checked.
    const QPixmap page = rig.find<QLabel>("printPreview")->pixmap();
    ASSERT_FALSE(page.isNull());
    EXPECT_GT(page.height(), page.width());
    // sSpeedButton5 chooses landscape and checks sRadioButton2; the preview becomes wider than
    // tall.
    rig.find<QToolButton>("sSpeedButton5")->click();
    EXPECT_TRUE(rig.find<QRadioButton>("sRadioButton2")->isChecked());
    EXPECT_GT(rig.find<QLabel>("printPreview")->pixmap().width(),
              rig.find<QLabel>("printPreview")->pixmap().height());

    // sBitBtn3 is Cancel.
    rig.button("sBitBtn3")->click();
    EXPECT_FALSE(rig.window->printMode());
    EXPECT_FALSE(rig.action("CordaGardedeimpresso1")->isEnabled());
    for (const char* name : {"sPanel43", "sPanel40", "sPanel42", "ScrollBar1"})
        EXPECT_FALSE(rig.shown(name)) << name;
    for (const char* name : {"SpeedButton6", "SpeedButton9", "SpeedButton3"}) {
        EXPECT_TRUE(rig.button(name)->isEnabled()) << name;
        EXPECT_FALSE(rig.button(name)->isHidden()) << name;
    }
    // Leaving print mode draws the review across the full width again.
    EXPECT_FALSE(whiteColumn(rig.window->livePicture(), 40 + 355, l.stripTop()));
    EXPECT_TRUE(rig.window->repaintPending());
    EXPECT_TRUE(rig.pdf.pages.empty());
    EXPECT_TRUE(rig.viewer.opened.isEmpty());
    // Cancel does not even create the reports folder.
    EXPECT_FALSE(QFile::exists(rig.reportsFolder()));
    EXPECT_FALSE(rig.windows->saveConfirmation().isVisible());

    // Cancel leaves the last report's orientation; the portrait button's state is kept.
    rig.window->close();
    EXPECT_EQ(rig.written().value(QStringLiteral("Form/PRINTER")).toInt(), 0);
    EXPECT_EQ(rig.written().value(QStringLiteral("Form/Retrato")).toInt(), 0);
}

// One page variant: name gives the test's suffix, landscape picks the orientation button,
// amplitudes sets ckbMedicoes.
struct VariantCase
{
    const char* name;
    bool landscape;
    bool amplitudes;
};

// gtest calls this to print a parameter; without it the struct would be shown as raw bytes.
void PrintTo(const VariantCase& c, std::ostream* os)
{
    *os << c.name;
}

class PrintVariant : public ::testing::TestWithParam<VariantCase>
{};

// OK writes the page of the open exam in the reports folder under the exam number and the name the
// patient window shows, opens it in the viewer, keeps the orientation for the settings and shows
// the waiting notice while the page is composed.
TEST_P(PrintVariant, OkWritesTheFileNamedByTheRuleAndOpensIt)
{
    const VariantCase& c = GetParam();
    PrintRig rig;
    rig.record();
    rig.window->exam().Nome = QStringLiteral("outro nome"); // the patient window's text is printed
    rig.button("SpeedButton3")->click();
    // sSpeedButton5 chooses landscape, sSpeedButton2 portrait.
    rig.find<QToolButton>(c.landscape ? "sSpeedButton5" : "sSpeedButton2")->click();
    rig.find<QCheckBox>("ckbMedicoes")->setChecked(c.amplitudes);

    SaveConfirmationWindow& notice = rig.windows->saveConfirmation();
    bool noticeShown = false;
    QString upper;
    QString lower;
    // Runs when the code waits on the fake clock; advancing there lets the timed notice steps run,
    // and the state is captured at that moment.
    rig.clock.onWait = [&](int) {
        rig.clock.advance(PrintBinding::kNoticeMs);
        noticeShown = notice.isVisible();
        upper = notice.upperText();
        lower = notice.lowerText();
        // No page composed yet during the wait proves the notice comes first.
        EXPECT_TRUE(rig.pdf.pages.empty()) << "the notice shows before the page is composed";
    };
    // sBitBtn4 is OK.
    rig.button("sBitBtn4")->click();

    EXPECT_TRUE(noticeShown);
    EXPECT_EQ(upper, QStringLiteral("Aguarde um momento , gerando PDF"));
    EXPECT_EQ(lower, QDir::toNativeSeparators(rig.reportPath()));
    // Exactly one wait, of kNoticeWaitMs.
    EXPECT_EQ(rig.clock.waits, std::vector<int>{PrintBinding::kNoticeWaitMs});
    EXPECT_FALSE(notice.isVisible());
    // The notice is hidden afterwards but keeps its text.
    EXPECT_EQ(notice.upperText(), QStringLiteral("Aguarde um momento , gerando PDF"));

    ASSERT_EQ(rig.pdf.pages.size(), 1u);
    EXPECT_EQ(rig.pdf.pages[0].landscape, c.landscape);
    // Left margin is 10 in landscape and 5 in portrait.
    EXPECT_EQ(rig.pdf.pages[0].margins.left(), c.landscape ? 10 : 5);
    EXPECT_EQ(rig.viewer.opened, QStringList{rig.reportPath()});
    QFile file(rig.reportPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file holds what the fake renderer produced, so its size equals the fake picture's byte
    // count.
    EXPECT_EQ(file.size(), rig.pdf.picture.sizeInBytes());
    EXPECT_TRUE(rig.messages.shown.isEmpty()) << rig.messages.shown.join('\n').toStdString();
    // The grid starts lower on a page with the amplitude table: at 55 mm (landscape) or 90 mm
    // (portrait) only the plain page has a grid line.
    const int lineMm = c.landscape ? 55 : 90;
    // Truncated to whole pixels; with 8 px per mm the portrait band would be rows 718 to 722.
    const int px = int(rig.pdf.pixelsPerMillimetre);
    // More than 100 pixels tinted with the grid colour in the band means a grid line lies there;
    // only pages without the amplitude table should have one.
    EXPECT_EQ(tintedPixels(rig.pdf.picture, qRgb(219, 255, 219), lineMm * px - 2, lineMm * px + 3) > 100,
              !c.amplitudes);

    EXPECT_FALSE(rig.window->printMode());
    EXPECT_FALSE(rig.shown("sPanel43"));
    EXPECT_FALSE(rig.action("CordaGardedeimpresso1")->isEnabled());
    rig.window->close();
    // Both keys become 1 for portrait and 0 for landscape after an OK.
    EXPECT_EQ(rig.written().value(QStringLiteral("Form/PRINTER")).toInt(), c.landscape ? 0 : 1);
    EXPECT_EQ(rig.written().value(QStringLiteral("Form/Retrato")).toInt(), c.landscape ? 0 : 1);
}

// All four combinations of orientation and amplitude table.
INSTANTIATE_TEST_SUITE_P(Pages, PrintVariant,
                         ::testing::Values(VariantCase{"PortraitPlain", false, false},
                                           VariantCase{"PortraitWithAmplitudes", false, true},
                                           VariantCase{"LandscapePlain", true, false},
                                           VariantCase{"LandscapeWithAmplitudes", true, true}),
                         [](const ::testing::TestParamInfo<VariantCase>& info) {
                             return std::string(info.param.name);
                         });

// Printing the same exam twice writes the same file again; a name with a full stop keeps it.
TEST(PrintPanel, TheSameExamPrintedTwiceReplacesItsFile)
{
    PrintRig rig;
    rig.record();
    // A name with a full stop, to show it is not cut as if it began the file's ending.
    rig.windows->examWindowTexts().Edit01 = QStringLiteral("J. Souza");
    // OK leaves print mode, so each round enters it again.
    for (int i = 0; i < 2; ++i) {
        rig.button("SpeedButton3")->click();
        rig.button("sBitBtn4")->click();
    }
    const QString path = QDir(rig.reportsFolder()).filePath(rig.window->exam().Exame.text() + "J. Souza.pdf");
    EXPECT_EQ(rig.viewer.opened, QStringList({path, path}));
    // Only one file in the folder: the second print replaced the first under the same name.
    EXPECT_EQ(QDir(rig.reportsFolder()).entryList(QDir::Files), QStringList{QFileInfo(path).fileName()});
}

// One failure: arrange breaks something before printing, message is the expected prefix, written
// says whether the PDF still reaches the disk.
struct FailureCase
{
    const char* name;
    std::function<void(PrintRig&)> arrange;
    const char* message;
    bool written;
};

void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class PrintFailure : public ::testing::TestWithParam<FailureCase>
{};

// A report that cannot be written, or shown, says why; the window is given back all the same.
TEST_P(PrintFailure, SaysWhyAndGivesTheWindowBack)
{
    PrintRig rig;
    rig.record();
    // Runs before print mode is entered.
    GetParam().arrange(rig);
    rig.button("SpeedButton3")->click();
    rig.button("sBitBtn4")->click();

    // Exactly one message; only its start is compared, so detail after the prefix is allowed.
    ASSERT_EQ(rig.messages.shown.size(), 1);
    EXPECT_TRUE(rig.messages.shown[0].startsWith(QString::fromUtf8(GetParam().message)))
        << rig.messages.shown[0].toStdString();
    EXPECT_EQ(QFile::exists(rig.reportPath()), GetParam().written);
    EXPECT_EQ(rig.viewer.opened.size(), GetParam().written ? 1 : 0);
    EXPECT_FALSE(rig.windows->saveConfirmation().isVisible());
    EXPECT_FALSE(rig.window->printMode());
    EXPECT_FALSE(rig.shown("sPanel43"));
}

INSTANTIATE_TEST_SUITE_P(
    Failures, PrintFailure,
    ::testing::Values(FailureCase{"WriterRefuses",
                                  [](PrintRig& r) { r.pdf.failure = PdfFailure::CannotStart; },
                                  "Não foi possível gerar o PDF do laudo", false},
                      FailureCase{"FolderBlockedByAFile",
                                  [](PrintRig& r) {
                                      // A plain file at the folder's path keeps the folder from
                                      // being made; ASSERT_TRUE in this void lambda returns only
                                      // from the lambda.
                                      QFile blocker(r.reportsFolder());
                                      ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
                                  },
                                  "Não foi possível criar a pasta dos laudos", false},
                      FailureCase{"NoViewer", [](PrintRig& r) { r.viewer.answer = false; },
                                  "O laudo foi gravado em", true}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// One return route: origin and toPatientData set where the exam came from, ok picks OK or Cancel,
// opens names the window expected after 100 ms.
struct ReturnCase
{
    const char* name;
    int origin;
    bool loggedIn;
    bool toPatientData;
    bool ok;
    const char* opens; // "registry", "patient window" or ""
};

void PrintTo(const ReturnCase& c, std::ostream* os)
{
    *os << c.name;
}

class PrintReturn : public ::testing::TestWithParam<ReturnCase>
{};

// After OK or Cancel the registry, or the patient data window, opens again 100 ms later when the
// registry opened the exam and a user is logged in.
TEST_P(PrintReturn, GivesTheUserBackToWhereTheExamCameFrom)
{
    const ReturnCase& c = GetParam();
    // Without the program's windows; only the sequencer's signals are watched.
    PrintRig rig(false);
    rig.record();
    rig.window->setLoggedIn(c.loggedIn);
    // Registry print: the panel opens on its own after kReopenMs, checked one millisecond short
    // and then on time.
    if (c.origin == OpenExam::kFromRegistry && !c.toPatientData) {
        // The registry's "Impressão": the panel opens 500 ms later.
        rig.window->printFromRegistry();
        rig.clock.advance(PrintBinding::kReopenMs - 1);
        EXPECT_FALSE(rig.window->printMode());
        rig.clock.advance(1);
    } else {
        // Otherwise the origin and return flag are set and print mode is entered directly.
        rig.window->openExam().setOrigin(c.origin);
        rig.window->openExam().setReturnToPatientData(c.toPatientData);
        rig.button("SpeedButton3")->click();
    }
    ASSERT_TRUE(rig.window->printMode());
    // The spies count the sequencer's requests to open the registry or the patient window.
    QSignalSpy registry(&rig.window->sequencer(), &WindowSequencer::patientRegistryDue);
    QSignalSpy patientWindow(&rig.window->sequencer(), &WindowSequencer::patientWindowDue);
    rig.button(c.ok ? "sBitBtn4" : "sBitBtn3")->click();
    // Nothing is requested at 99 ms; both counts are checked at 100 ms.
    rig.clock.advance(99);
    EXPECT_EQ(registry.count() + patientWindow.count(), 0);
    rig.clock.advance(1);
    EXPECT_EQ(registry.count(), QLatin1String(c.opens) == QLatin1String("registry") ? 1 : 0);
    EXPECT_EQ(patientWindow.count(), QLatin1String(c.opens) == QLatin1String("patient window") ? 1 : 0);
    // Only OK opens the report in the viewer.
    EXPECT_EQ(rig.viewer.opened.size(), c.ok ? 1 : 0);
}

// Origin 2 differs from kFromRegistry; with it nothing opens, even with a user logged in.
INSTANTIATE_TEST_SUITE_P(
    Routes, PrintReturn,
    ::testing::Values(
        ReturnCase{"RegistryPrintOk", OpenExam::kFromRegistry, true, false, true, "registry"},
        ReturnCase{"RegistryPrintCancel", OpenExam::kFromRegistry, true, false, false, "registry"},
        ReturnCase{"EditedExamOk", OpenExam::kFromRegistry, true, true, true, "patient window"},
        ReturnCase{"EditedExamCancel", OpenExam::kFromRegistry, true, true, false, "patient window"},
        ReturnCase{"NobodyLoggedIn", OpenExam::kFromRegistry, false, false, true, ""},
        ReturnCase{"ExamFromThePatientWindow", 2, true, true, true, ""}),
    [](const ::testing::TestParamInfo<ReturnCase>& info) { return std::string(info.param.name); });

// "Cor da Grade de impressão" is there only in print mode; the colour chosen goes to the next
// page and to the settings, the screen's grid stays, and the panel opens again 500 ms later.
TEST(PrintPanel, PrintGridColourIsChosenOnlyInPrintModeAndGoesToTheNextPage)
{
    // Each pass uses a fresh rig, once accepting the colour dialog and once rejecting it.
    for (const bool accept : {true, false}) {
        PrintRig rig;
        rig.record();
        EXPECT_FALSE(rig.action("CordaGardedeimpresso1")->isEnabled());
        rig.button("SpeedButton3")->click();
        ASSERT_TRUE(rig.action("CordaGardedeimpresso1")->isEnabled());
        // A screen grid pixel, kept to show the screen's grid is unchanged by the choice.
        const QRgb screenGrid = rig.window->livePicture().pixel(0, 10);
        // Handles the next modal widget: picks pure red, then accepts or rejects; seen records its
        // name.
        NextModal modal([accept](QWidget* w) {
            auto* dialog = static_cast<QColorDialog*>(w);
            dialog->setCurrentColor(QColor(255, 0, 0));
            if (accept)
                dialog->accept();
            else
                dialog->reject();
        });
        rig.action("CordaGardedeimpresso1")->trigger();
        EXPECT_EQ(modal.seen, QStringLiteral("ColorDialog"));
        EXPECT_EQ(rig.window->livePicture().pixel(0, 10), screenGrid);
        EXPECT_TRUE(rig.window->repaintPending());
        // The panel is opened again: the page picture is drawn anew.
        rig.find<QLabel>("printPreview")->clear();
        rig.clock.advance(PrintBinding::kReopenMs);
        EXPECT_FALSE(rig.find<QLabel>("printPreview")->pixmap().isNull());
        EXPECT_TRUE(rig.window->printMode());

        rig.button("sBitBtn4")->click();
        // More than 1000 red-tinted pixels appear on the page only when the colour was accepted.
        EXPECT_EQ(tintedPixels(rig.pdf.picture, qRgb(255, 0, 0), 0, rig.pdf.picture.height()) > 1000, accept);
        EXPECT_FALSE(rig.action("CordaGardedeimpresso1")->isEnabled());
        rig.window->close();
        // The saved value is 255 after accepting and 14417883 after rejecting.
        EXPECT_EQ(rig.written().value(QStringLiteral("Form/Imp_mili")).toInt(), accept ? 255 : 14417883);
    }
}

// Without the program's windows the exam's own texts are printed and no notice is shown.
TEST(PrintPanel, PrintsTheExamsOwnTextsWithoutThePatientWindow)
{
    PrintRig rig(false);
    rig.record();
    rig.button("SpeedButton3")->click();
    // With no patient window the request takes the name from the exam's Nome.
    EXPECT_EQ(rig.window->printing().reportRequest().texts.patientName, kPatient);
    // The request records the review scroll bar's position.
    EXPECT_EQ(rig.window->printing().reportRequest().reviewPosition,
              rig.find<QScrollBar>("sScrollBar1")->value());
    rig.button("sBitBtn4")->click();
    EXPECT_EQ(rig.viewer.opened, QStringList{rig.reportPath()});
}

class MainWindowExport : public ::testing::TestWithParam<ExportFormat>
{};

// "Exportar exame" of the engineering panel: the save dialog offers the four formats and the name by
// the reports' rule; the file is written in the format chosen there, with its ending.
TEST_P(MainWindowExport, WritesTheOpenExamInTheChosenFormat)
{
    PrintRig rig;
    rig.record();
    rig.window->exam().Ganho = 1;
    // The format's index in kExportFormats, given to the fake chooser as the chosen file type.
    const int type =
        int(std::find(kExportFormats.begin(), kExportFormats.end(), GetParam()) - kExportFormats.begin());
    // The path is chosen with ".dcm"; the test expects the written file to take the chosen
    // format's ending instead.
    rig.files.answers.push_back(ChosenFile{rig.dir.filePath(QStringLiteral("saida.dcm")), type});
    rig.button("ExportarExame")->click();

    ASSERT_EQ(rig.files.offers.size(), 1u);
    const FakeFileChooser::Offer& offer = rig.files.offers[0];
    EXPECT_EQ(offer.caption, QStringLiteral("Exportar exame"));
    // The suggested name follows the reports' rule with ".dcm", whatever the format.
    EXPECT_EQ(offer.suggestedPath,
              QDir(rig.reportsFolder()).filePath(rig.window->exam().Exame.text() + kPatient + ".dcm"));
    ASSERT_EQ(offer.types.size(), 4u);
    EXPECT_EQ(offer.types[3].title, QStringLiteral("EDF+ (*.edf)"));

    const QString path =
        rig.dir.filePath(QStringLiteral("saida") + QString::fromLatin1(exportFormatInfo(GetParam()).suffix));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QByteArray bytes = file.readAll();
    switch (GetParam()) {
    case ExportFormat::Dicom:
        // DICOM files have a 128-byte preamble followed by "DICM".
        EXPECT_EQ(bytes.mid(128, 4), QByteArray("DICM"));
        break;
    case ExportFormat::ScpEcg:
        // The four little-endian bytes after the first two must hold the file's total length.
        EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 2), quint32(bytes.size()));
        break;
    case ExportFormat::Aecg:
        // aECG is an XML document.
        EXPECT_TRUE(bytes.startsWith("<?xml"));
        break;
    case ExportFormat::Edf:
        // EDF headers begin with the version "0" padded with spaces to eight characters.
        EXPECT_TRUE(bytes.startsWith("0       "));
        break;
    }
    EXPECT_EQ(rig.messages.shown,
              QStringList{QStringLiteral("Exame exportado com sucesso:\n") + QDir::toNativeSeparators(path)});
}

// One run per format, named by its key.
INSTANTIATE_TEST_SUITE_P(Formats, MainWindowExport, ::testing::ValuesIn(kExportFormats),
                         [](const ::testing::TestParamInfo<ExportFormat>& info) {
                             return std::string(exportFormatInfo(info.param).key);
                         });

// An exam without a recording is refused before a file is asked for; a cancelled dialog writes
// nothing and says nothing; a file that cannot be written says why.
TEST(MainWindowExportRefusals, NothingIsWrittenWithoutRecordingOnCancelOrWhenTheFileCannotBeWritten)
{
    PrintRig rig;
    // Before a recording, export is refused and no file dialog is offered.
    rig.button("ExportarExame")->click();
    EXPECT_TRUE(rig.files.offers.empty());
    EXPECT_EQ(rig.messages.shown,
              QStringList{QStringLiteral("O exame não tem registro de ECG para exportar.")});

    rig.record();
    rig.window->exam().Ganho = 1;
    rig.messages.shown.clear();
    // With no answer queued the dialog counts as cancelled: one offer, no message.
    rig.button("ExportarExame")->click();
    EXPECT_EQ(rig.files.offers.size(), 1u);
    EXPECT_TRUE(rig.messages.shown.isEmpty());

    // The folder "sem pasta" does not exist, so the file cannot be written.
    const QString unwritable = rig.dir.filePath(QStringLiteral("sem pasta/saida.edf"));
    rig.files.answers.push_back(ChosenFile{unwritable, 3});
    rig.button("ExportarExame")->click();
    ASSERT_EQ(rig.messages.shown.size(), 1);
    EXPECT_TRUE(rig.messages.shown[0].startsWith(QStringLiteral("Não foi possível gravar o arquivo ") +
                                                 QDir::toNativeSeparators(unwritable)))
        << rig.messages.shown[0].toStdString();
    // Only the settings file remains: no export file was written anywhere in the temporary folder.
    EXPECT_EQ(QDir(rig.dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Quorvex.INI")});
}

} // namespace
} // namespace quorvex
