/*
 * Drives the patient data window, the main window's exam buttons and the exam-file commands
 * through the whole program over a temporary database, with a fake serial device, clock, message
 * sink and file chooser. ExamRig builds the main window and ProgramWindows in that order and gives
 * helpers that log a user in, add a patient, start a new exam and fake a recording. nextWindow
 * advances the fake clock and handles whichever modal window the sequence opens, so a test can
 * follow login, registry and patient window in order. Each test sets up the exam state first, then
 * clicks named controls and checks the widgets, the stored "Paciente" rows, files and messages.
 */
#include "acquisition/linkrig.h"
#include "app/core/examfiletransfer.h"
#include "app/core/openexam.h"
#include "app/core/patientform.h"
#include "app/exambinding.h"
#include "app/mainwindow.h"
#include "app/patientwindow.h"
#include "app/printbinding.h"
#include "app/programwindows.h"
#include "capture/leadsamples.h"
#include "fakes/fakeclock.h"
#include "fakes/fakefilechooser.h"
#include "fakes/fakemessagesink.h"
#include "fakes/fakeserialdevicelist.h"
#include "fakes/fakeserialport.h"
#include "fakes/recordingcanvas.h"
#include "platform/databasesettings.h"
#include "platform/qt/sqldatabase.h"
#include "report/reportpage.h"
#include "storage/curveimage.h"
#include "storage/datamodule.h"
#include "storage/examfile.h"
#include "storage/examstore.h"
#include "storage/examwindowtexts.h"
#include "storage/reportphrases.h"
#include "support/examfilesamples.h"
#include "windows/saveconfirmationwindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace quorvex {
namespace {

// The stored report text ends its lines with CR LF while the text widget shows plain "\n", so
// report checks build the stored form with this constant.
const QString kCrLf = QStringLiteral("\r\n");

// The main window and the long-lived windows over a database of their own, a fake device, clock,
// message boxes and file dialogs. The login and the patient registry have come and gone.
struct ExamRig
{
    // Members are built in declaration order, so the temporary directory and all fakes exist
    // before the body runs. The main window is created and shown first; only then is the database
    // opened and handed to ProgramWindows together with the file chooser. With withDatabase false,
    // ProgramWindows receives an empty data module, which is the case the no-database test relies
    // on.
    explicit ExamRig(bool withDatabase = true, QStringList devicePaths = {QStringLiteral("/dev/ttyUSB0")})
        : devices(std::move(devicePaths))
    {
        // The settings file sits in the temporary directory, so counters written by a save land
        // there and can be read back through settingsPath().
        window = std::make_unique<MainWindow>(devices, port, clock, SettingsFile(settingsPath()), messages);
        window->show();
        std::unique_ptr<DataModule> data;
        if (withDatabase) {
            QString why;
            // A failed open is reported through the EXPECT together with the reason text, and data
            // stays empty, so the rig still builds and later checks fail on their own terms.
            auto opened = DataModule::open(SqlDatabase::connect(
                DatabaseSettings::sqliteFile(dir.filePath(QStringLiteral("Quorvex.db")),
                                             DatabaseSettings::OpenMode::CreateIfMissing),
                &why));
            EXPECT_TRUE(opened) << why.toStdString();
            if (opened)
                data = std::move(opened.value());
        }
        // The chooser is passed by address, so answers queued on rig.files are the ones the
        // program's file dialogs receive.
        windows = std::make_unique<ProgramWindows>(*window, std::move(data), &files);
    }
    // The login (going on) and the patient registry (closed) open and close.
    void pastLogin()
    {
        // The login is accepted as a QDialog within the first 1000 ms; the registry that follows
        // is closed by nextWindow's default action.
        EXPECT_EQ(nextWindow(1000, [](QWidget* w) { static_cast<QDialog*>(w)->accept(); }),
                  QStringLiteral("TFrmLogin"));
        EXPECT_EQ(nextWindow(100), QStringLiteral("TFrmPaciente"));
    }
    // The modal window that the window sequence opens within `ms`, handled by `act` (closed by
    // default); "(none)" when none opens.
    QString nextWindow(
        int ms, const std::function<void(QWidget*)>& act = [](QWidget* w) { w->close(); })
    {
        // Stays "(none)" unless the queued call below finds a modal window, and that call only
        // looks once, so each call handles at most one window.
        QString seen = QStringLiteral("(none)");
        // Queued before the clock moves. If a timer fired by the advance opens a modal window with
        // its own event loop, this call runs inside that loop, finds the window and acts on it,
        // which lets the loop return. The lambda captures `seen` by reference, so it must run
        // before this function returns.
        QTimer::singleShot(0, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                seen = modal->objectName();
                act(modal);
            }
        });
        clock.advance(ms);
        // Runs the queued call when no modal window opened during the advance; it then finds no
        // active modal widget and `seen` keeps "(none)".
        QApplication::processEvents();
        return seen;
    }
    void logIn(int level, const QString& name = QStringLiteral("Dra. Lia"),
               const QString& crm = QStringLiteral("5678"))
    {
        // The fields are, in order, logged in, profile level, name and CRM, the same order as the
        // LoggedInUser values in the command-line cases.
        windows->setUser({true, level, name, crm});
    }
    // A patient of the registry, current, loaded into the open exam and the windows.
    qint64 addPatient(const QString& name)
    {
        // Inserts and posts a registry row, then sets the open exam's patient key to the new row
        // before loadPatient, so the store loads that patient into the exam and the windows. The
        // key is narrowed to 32 bits to fit idPaciente.
        DataTable& p = windows->dataModule()->TPaciente();
        EXPECT_TRUE(p.open());
        EXPECT_TRUE(p.insert());
        EXPECT_TRUE(p.setText(QStringLiteral("Nome"), name));
        EXPECT_TRUE(p.setText(QStringLiteral("Nascimento"), QStringLiteral("01/02/1960")));
        EXPECT_TRUE(p.post()) << p.lastError().toStdString();
        exam().idPaciente = std::int32_t(p.currentKey());
        windows->examStore()->loadPatient();
        return p.currentKey();
    }
    // The registry's "Incluir Exame", without the registry.
    void newExam()
    {
        // The new-exam flag is set before startNewExam, which starts the exam; clinical editing
        // and a cleared ViewOnly let the patient window enable its controls when shown.
        form().setNewExam(true);
        EXPECT_TRUE(form().startNewExam());
        form().setClinicalEditing(true);
        data().ViewOnly = false;
    }
    // A recording was made.
    void record()
    {
        // Fills the capture history with 5000 byte values; i * 7 wraps at 256 (i = 37 gives 259,
        // stored as 3). The recording stamp and date match the fake clock's day, so a save sees a
        // recording dated today.
        for (int i = 0; i < 5000; ++i)
            window->session().capture().samplesForTesting().storeHistory(std::uint8_t(i * 7));
        exam().CarimboColeta = QStringLiteral("05/03/2024");
        exam().DataColeta = QStringLiteral("05/03/2024");
        exam().HoraColeta = QStringLiteral("14:00:00");
    }
    qint64 storedExams()
    {
        // Each stored exam is one "Paciente" row. A failed query gives -1, so a test can tell a
        // query failure from no exams.
        const SqlResult r =
            windows->dataModule()->database().exec(QStringLiteral("SELECT count(*) FROM \"Paciente\""));
        return r.ok ? r.rows.first().value(0).toLongLong() : -1;
    }

    QString settingsPath() const { return dir.filePath(QStringLiteral("Quorvex.INI")); }
    ExamData& exam() { return window->openExam().data(); }
    // Another name for exam(), used where the checks concern ViewOnly and other exam flags.
    ExamData& data() { return exam(); }
    PatientForm& form() { return windows->patientForm(); }
    PatientWindow& form2() { return windows->patientWindow(); }
    ExamWindowTexts& texts() { return windows->examWindowTexts(); }
    template <typename T = QWidget>
    T* in2(const char* name)
    {
        // Looks only inside the patient window; null when no child has that name, which is why the
        // layout test asserts before use.
        return form2().findChild<T*>(QString::fromLatin1(name));
    }
    template <typename T = QWidget>
    T* in1(const char* name)
    {
        // Looks inside the main window, so a name such as sBitBtn3 found here is a different
        // button from the patient window's sBitBtn3.
        return window->findChild<T*>(QString::fromLatin1(name));
    }

    // Declared first so it is destroyed last: the windows and the database they hold go away
    // before the temporary directory and its files are removed.
    QTemporaryDir dir;
    FakeSerialDeviceList devices;
    FakeSerialPort port;
    FakeClock clock; // 05/03/2024 14:07:09
    FakeMessageSink messages;
    FakeFileChooser files;
    std::unique_ptr<MainWindow> window;
    // Declared after window, so it is destroyed before the main window it was built over.
    std::unique_ptr<ProgramWindows> windows;
};

// Sends a synthetic focus-out straight to the field, so its leave handling runs without moving the
// keyboard focus.
void leave(QWidget* field)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(field, &out);
}

// Checks the patient window as first built, with no user logged in and no exam started.
TEST(PatientWindow, HasItsControlsCaptionsLimitsAndFirstStates)
{
    ExamRig rig;
    PatientWindow& w = rig.form2();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Dados do Paciente"));
    EXPECT_EQ(w.size(), QSize(PatientWindow::kWidth, PatientWindow::kHeight));
    EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    auto* pages = rig.in2<QTabWidget>("PageControl1");
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->tabText(0), QStringLiteral("Dados do Paciente"));
    EXPECT_EQ(pages->tabText(1), QStringLiteral("Laudos"));
    EXPECT_EQ(pages->widget(0)->objectName(), QStringLiteral("TabPaciente"));
    EXPECT_EQ(pages->widget(1)->objectName(), QStringLiteral("TabLaudo"));

    // For each line edit: its object name, the length it accepts and whether it starts enabled.
    const struct
    {
        const char* name;
        int maxLength;
        bool enabled;
    } edits[] = {
        {"Edit01", 50, false},      {"Edit02", 20, false},    {"sEdit1", 50, false},
        {"sEdit2", 14, false},      {"Edit03", 3, true},      {"Edit04", 3, true},
        {"Edit05", 3, true},        {"Edit06", 3, true},      {"Edit07", 3, true},
        {"Edit09", 3, true},        {"Edit10", 3, true},      {"Edit11", 3, true},
        {"Edit12", 3, true},        {"Edit18", 3, true},      {"Edit19", 5, false},
        {"Edit17", 250, true},      {"txtMedico", 50, false}, {"txtCRMSolicit", 10, false},
        {"txtMedLaudo", 50, false}, {"txtCRM", 10, false},
    };
    // The name streamed into every check tells which row of the table failed.
    for (const auto& e : edits) {
        auto* edit = rig.in2<QLineEdit>(e.name);
        ASSERT_NE(edit, nullptr) << e.name;
        EXPECT_EQ(edit->maxLength(), e.maxLength) << e.name;
        EXPECT_EQ(edit->isEnabled(), e.enabled) << e.name;
    }
    // Only these two number fields are checked for right alignment.
    EXPECT_TRUE(rig.in2<QLineEdit>("Edit09")->alignment() & Qt::AlignRight);
    EXPECT_TRUE(rig.in2<QLineEdit>("Edit10")->alignment() & Qt::AlignRight);
    auto* sex = rig.in2<QComboBox>("Edit08");
    EXPECT_EQ(sex->currentText(), QStringLiteral("Masc."));
    EXPECT_EQ(sex->itemText(1), QStringLiteral("Fem."));
    EXPECT_FALSE(sex->isEnabled());
    auto* unit = rig.in2<QComboBox>("sComboBox1");
    EXPECT_EQ(unit->currentText(), QStringLiteral("Ano(s)"));
    EXPECT_EQ(unit->count(), 3);
    EXPECT_EQ(unit->itemText(1), QStringLiteral("Mês(es)"));
    EXPECT_EQ(rig.in2<QDateEdit>("dtEdit")->displayFormat(), QStringLiteral("dd/MM/yyyy"));
    EXPECT_FALSE(rig.in2("dtEdit")->isEnabled());
    EXPECT_TRUE(rig.in2<QPlainTextEdit>("Memo1"));
    EXPECT_TRUE(rig.in2<QPlainTextEdit>("Memo2")->font().bold());
    EXPECT_TRUE(rig.in2<QLabel>("lblStatus")->isHidden());
    EXPECT_TRUE(rig.in2<QCheckBox>("ckbNovoExame")->isHidden());

    auto* phrases = rig.in2<QListWidget>("sCheckListBox1");
    // One list row per report phrase; row 247 must exist, so the list holds at least 248 phrases.
    ASSERT_EQ(phrases->count(), ReportPhrases::kCount);
    EXPECT_EQ(phrases->item(14)->text(), QStringLiteral("Amputação de sinal "));
    EXPECT_TRUE(phrases->item(247)->flags() & Qt::ItemIsUserCheckable);
    // Two buttons share the "Limpa Laudo" caption; only sBitBtn3 is shown.
    const struct
    {
        const char* name;
        const char* caption;
        bool hidden;
    } buttons[] = {
        {"sBitBtn3", "Limpa Laudo", false},
        {"sBitBtn2", "Limpa Laudo", true},
        {"sBitBtn5", "Voltar para o Banco de dados", false},
        {"sBitBtn1", "Salva Dados", false},
        {"cmdOK", "ECG", false},
    };
    for (const auto& b : buttons) {
        auto* button = rig.in2<QPushButton>(b.name);
        ASSERT_NE(button, nullptr) << b.name;
        EXPECT_EQ(button->text(), QString::fromUtf8(b.caption)) << b.name;
        EXPECT_EQ(button->isHidden(), b.hidden) << b.name;
    }
}

// Profile level 4 is logged in so the number fields can be edited.
TEST(PatientWindow, NumberFieldsTakeDigitsOnlyAndAlignTheirNumberWhenLeft)
{
    ExamRig rig;
    rig.logIn(4);
    rig.form2().show();
    auto* weight = rig.in2<QLineEdit>("Edit06");
    auto* height = rig.in2<QLineEdit>("Edit07");
    weight->clear();
    // Letters and the minus sign are refused as typed, so "7a-0" leaves "70".
    QTest::keyClicks(weight, QStringLiteral("7a-0"));
    EXPECT_EQ(weight->text(), QStringLiteral("70"));
    leave(weight);
    // Leaving the field pads the number on the left to three places, and the padded text is what
    // the exam texts keep.
    EXPECT_EQ(weight->text(), QStringLiteral(" 70"));
    EXPECT_EQ(rig.texts().Edit06, QStringLiteral(" 70"));
    height->clear();
    // "1x75" gives "175", the backspace leaves "17", and the final "5" makes "175" again, which
    // needs no padding.
    QTest::keyClicks(height, QStringLiteral("1x75"));
    QTest::keyClick(height, Qt::Key_Backspace);
    QTest::keyClicks(height, QStringLiteral("5"));
    leave(height);
    EXPECT_EQ(height->text(), QStringLiteral("175"));
    // The disabled Edit19 is recomputed from the two fields when the height field is left: 70 and
    // 175 give " 22", padded like the typed numbers.
    EXPECT_EQ(rig.in2<QLineEdit>("Edit19")->text(), QStringLiteral(" 22"));
    // An emptied field stays empty, without an error.
    auto* pressure = rig.in2<QLineEdit>("Edit09");
    pressure->clear();
    leave(pressure);
    EXPECT_TRUE(pressure->text().isEmpty());
    EXPECT_TRUE(rig.messages.shown.isEmpty());
    rig.form2().close();
}

// Profile level 6 is logged in, the level the maintenance case below shows with the phrase list
// enabled.
TEST(PatientWindow, TickingAndUntickingPhrasesWritesTheReport)
{
    ExamRig rig;
    rig.logIn(6);
    rig.form2().show();
    rig.form2().showReportPage();
    auto* list = rig.in2<QListWidget>("sCheckListBox1");
    auto* report = rig.in2<QPlainTextEdit>("Memo2");
    ASSERT_TRUE(list->isEnabled());
    // The typed text reaches the stored report at once, without leaving the field.
    report->setFocus();
    QTest::keyClicks(report, QStringLiteral("Digitado"));
    EXPECT_EQ(rig.texts().Memo2, QStringLiteral("Digitado"));
    // Ticked in the order 182, 48, 14; each ticked phrase is appended after the typed text with CR
    // LF, and no separator goes between the typed text and the first phrase.
    for (const int i : {182, 48, 14})
        list->item(i)->setCheckState(Qt::Checked);
    const QStringList& p = ReportPhrases::all();
    EXPECT_EQ(rig.texts().Memo2, QStringLiteral("Digitado") + p[182] + kCrLf + p[48] + kCrLf + p[14] + kCrLf);
    EXPECT_EQ(report->toPlainText(),
              QStringLiteral("Digitado") + p[182] + "\n" + p[48] + "\n" + p[14] + "\n");
    // Unticking rebuilds the report from the ticked phrases alone, in list order (14 before 182),
    // and the typed "Digitado" is dropped.
    list->item(48)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(rig.texts().Memo2, p[14] + kCrLf + p[182] + kCrLf);
    // A line typed by hand keeps the stored line ends.
    report->moveCursor(QTextCursor::End);
    QTest::keyClicks(report, QStringLiteral("Nota"));
    // Return in the widget is stored as CR LF, like the phrases' own line ends.
    QTest::keyClick(report, Qt::Key_Return);
    EXPECT_EQ(rig.texts().Memo2, p[14] + kCrLf + p[182] + kCrLf + QStringLiteral("Nota") + kCrLf);
    // Clearing the report also unticks every phrase.
    rig.in2<QPushButton>("sBitBtn3")->click();
    EXPECT_TRUE(report->toPlainText().isEmpty());
    EXPECT_EQ(list->item(14)->checkState(), Qt::Unchecked);
    rig.form2().close();
}

// One profile for the activation test: user level and CRM, the exam's ViewOnly and new-exam flags,
// the report text and who reported it, then what the two windows are expected to enable or show.
struct ActivationCase
{
    const char* name;
    int level;
    const char* crm;
    bool viewOnly;
    bool newExam;
    const char* report;
    const char* reportedBy;
    // sBitBtn3, sCheckListBox1 and Memo2, txtMedico, txtMedLaudo, sBitBtn1 shown, Edit06 enabled
    std::array<bool, 6> window;
    // The main window's "Registra ECG" enabled and "Salva Dados" shown.
    bool recordButton;
    bool mainSave;
};

// Parameters only; each case builds its own rig.
class PatientWindowActivation : public ::testing::TestWithParam<ActivationCase>
{};

TEST_P(PatientWindowActivation, SwitchesTheReportControlsByProfile)
{
    const ActivationCase& c = GetParam();
    ExamRig rig;
    rig.logIn(c.level, QStringLiteral("Dra. Lia"), QString::fromLatin1(c.crm));
    // Everything is set before show(), since the window switches its controls as it is shown.
    rig.data().ViewOnly = c.viewOnly;
    rig.form().setNewExam(c.newExam);
    rig.texts().Memo2 = QString::fromUtf8(c.report);
    rig.texts().txtMedLaudo = QString::fromUtf8(c.reportedBy);
    rig.form2().show();
    // Same order as ActivationCase::window; the second entry needs both the phrase list and the
    // report enabled.
    const std::array<bool, 6> seen = {
        rig.in2("sBitBtn3")->isEnabled(),
        rig.in2("sCheckListBox1")->isEnabled() && rig.in2("Memo2")->isEnabled(),
        rig.in2("txtMedico")->isEnabled(),
        rig.in2("txtMedLaudo")->isEnabled(),
        !rig.in2("sBitBtn1")->isHidden(),
        rig.in2("Edit06")->isEnabled(),
    };
    EXPECT_EQ(seen, c.window);
    // The profile also reaches the main window's record and save buttons.
    EXPECT_EQ(rig.in1("SpeedButton6")->isEnabled(), c.recordButton);
    EXPECT_EQ(!rig.in1("sBitBtn7")->isHidden(), c.mainSave);
    // The window covers the main window.
    EXPECT_EQ(rig.form2().size(), rig.window->size());
    rig.form2().close();
}

// A view-only exam turns everything off even at level 6. Level 6 without a CRM turns everything
// on; level 5 without a CRM loses the phrases, report and reporter field. A level 3 user with a
// CRM gets nothing on a report signed by someone else, but gets the report controls on one they
// signed, still without the reporter field or the record button. A level 2 new exam gets only save
// and the measures.
INSTANTIATE_TEST_SUITE_P(
    Profiles, PatientWindowActivation,
    ::testing::Values(
        ActivationCase{"ViewOnly",
                       6,
                       "1234",
                       true,
                       false,
                       "",
                       "",
                       {false, false, false, false, false, false},
                       false,
                       false},
        ActivationCase{
            "Maintenance", 6, "", false, false, "", "", {true, true, true, true, true, true}, true, true},
        ActivationCase{"MasterWithoutCrm",
                       5,
                       "",
                       false,
                       false,
                       "",
                       "",
                       {true, false, true, false, true, true},
                       true,
                       true},
        ActivationCase{"PhysicianAnotherPhysiciansReport",
                       3,
                       "1234",
                       false,
                       false,
                       "Ritmo sinusal\r\n",
                       "Dr. Rui",
                       {false, false, false, false, false, false},
                       false,
                       false},
        ActivationCase{"PhysicianOwnReport",
                       3,
                       "1234",
                       false,
                       false,
                       "Ritmo sinusal\r\n",
                       "Dra. Lia",
                       {true, true, true, false, true, true},
                       false,
                       true},
        ActivationCase{"TechnicianNewExam",
                       2,
                       "",
                       false,
                       true,
                       "",
                       "",
                       {false, false, false, false, true, true},
                       true,
                       true}),
    [](const ::testing::TestParamInfo<ActivationCase>& info) { return std::string(info.param.name); });

// Checks what a new exam shows for a level 6 user with a name and CRM.
TEST(PatientWindow, ANewExamIsSignedAndTheFocusGoesToTheAge)
{
    ExamRig rig;
    rig.logIn(6, QStringLiteral("Dr. Master"), QStringLiteral("CRM-9"));
    rig.addPatient(QStringLiteral("Maria Silva"));
    rig.newExam();
    rig.form2().showDataPage();
    rig.form2().show();
    // Made the active window so the check below sees where the window put the focus as it was
    // shown.
    QApplication::setActiveWindow(&rig.form2());
    // The exam number comes from startNewExam; the patient name comes from the registry row added
    // above.
    EXPECT_EQ(rig.in2<QLineEdit>("Edit02")->text(), QStringLiteral("202400002"));
    EXPECT_EQ(rig.in2<QLineEdit>("Edit01")->text(), QStringLiteral("Maria Silva"));
    // Nothing is given yet: the age and every measure are empty, none filled with "0".
    for (const char* number : {"Edit03", "Edit04", "Edit05", "Edit06", "Edit07", "Edit09", "Edit10", "Edit11",
                               "Edit12", "Edit18", "Edit19"})
        EXPECT_TRUE(rig.in2<QLineEdit>(number)->text().isEmpty()) << number;
    // The new exam is signed with the logged-in user's name and CRM, not with the values the
    // window held before.
    EXPECT_EQ(rig.in2<QLineEdit>("txtMedLaudo")->text(), QStringLiteral("Dr. Master"));
    EXPECT_EQ(rig.in2<QLineEdit>("txtCRM")->text(), QStringLiteral("CRM-9"));
    EXPECT_TRUE(rig.in2<QCheckBox>("ckbNovoExame")->isChecked());
    EXPECT_EQ(rig.form2().focusWidget(), rig.in2("Edit03"));
    rig.form2().close();
}

// The fake clock reads 05/03/2024, so a collection date of 06/03/2024 lies in the future.
TEST(PatientWindow, SaveWithADateAfterTodayShowsIncorrectDateForThreeSeconds)
{
    ExamRig rig;
    // The login and registry are let through first, so they are not taken for windows opened by
    // the save.
    rig.pastLogin();
    rig.logIn(4);
    rig.addPatient(QStringLiteral("Maria Silva"));
    rig.newExam();
    rig.record();
    rig.exam().DataColeta = QStringLiteral("06/03/2024");
    rig.form2().show();
    rig.in2<QPushButton>("sBitBtn1")->click();
    auto* status = rig.in2<QLabel>("lblStatus");
    EXPECT_FALSE(status->isHidden());
    EXPECT_EQ(status->text(), QStringLiteral("Data incorreta"));
    EXPECT_TRUE(rig.form2().isVisible());
    // The bad date stops the save before anything is stored, and the window stays open.
    EXPECT_EQ(rig.storedExams(), 0);
    // The notice goes away after exactly 3000 ms of fake time: still shown at 2999, hidden one
    // millisecond later.
    rig.clock.advance(2999);
    EXPECT_FALSE(status->isHidden());
    rig.clock.advance(1);
    EXPECT_TRUE(status->isHidden());
    rig.form2().close();
}

TEST(PatientWindow, SaveStoresTheExamAndGoesBackToTheRegistry)
{
    ExamRig rig;
    rig.pastLogin();
    rig.logIn(4);
    rig.addPatient(QStringLiteral("Maria Silva"));
    rig.newExam();
    rig.record();
    rig.form2().show();
    auto* age = rig.in2<QLineEdit>("Edit03");
    // Replaces whatever age is shown with "64" typed by hand, which then reaches the stored exam.
    age->selectAll();
    QTest::keyClicks(age, QStringLiteral("64"));
    rig.in2<QPushButton>("sBitBtn1")->click();
    EXPECT_FALSE(rig.form2().isVisible());
    EXPECT_EQ(rig.storedExams(), 1);
    EXPECT_EQ(rig.exam().Idade.text(), QStringLiteral("64"));
    // A save leaves origin set to 2 and clears the return-to-patient-data flag; the main window's
    // patient caption ends empty after the colon.
    EXPECT_EQ(rig.window->openExam().origin(), 2);
    EXPECT_FALSE(rig.window->openExam().returnToPatientData());
    EXPECT_EQ(rig.in1<QAction>("NPaciente")->text(), QStringLiteral("    Paciente  :  "));
    EXPECT_EQ(rig.nextWindow(100), QStringLiteral("TFrmPaciente"));

    // Saved again: the user declines to store it over the stored exam, and the window comes back.
    rig.messages.answers = {false};
    rig.form2().show();
    rig.in2<QPushButton>("sBitBtn1")->click();
    EXPECT_TRUE(rig.exam().SaveAborted);
    EXPECT_EQ(rig.messages.questions.back(),
              QStringLiteral("Confirmação de Regravação: Exame já existe , regravar exame ?"));
    EXPECT_EQ(rig.nextWindow(100), QStringLiteral("TForm2"));
}

TEST(PatientWindow, AnExamWithoutARecordingIsNotSavedAndTheWindowComesBack)
{
    ExamRig rig;
    rig.pastLogin();
    rig.logIn(4);
    rig.addPatient(QStringLiteral("Maria Silva"));
    rig.newExam();
    // Clearing the recording stamp is enough for the save to treat the exam as having no
    // recording.
    rig.exam().CarimboColeta.clear();
    rig.form2().show();
    rig.in2<QPushButton>("sBitBtn1")->click();
    EXPECT_EQ(rig.messages.shown, QStringList{QStringLiteral("Exame não tem eletrocardiograma")});
    EXPECT_EQ(rig.storedExams(), 0);
    EXPECT_EQ(rig.nextWindow(100), QStringLiteral("TForm2"));
}

TEST(PatientWindow, WithoutADatabaseTheSaveIsRefusedAndTold)
{
    // No database: ProgramWindows runs without a data module.
    ExamRig rig(false);
    rig.pastLogin();
    // The login and the registry have told of the missing tables as they opened.
    rig.messages.shown.clear();
    rig.logIn(4);
    // No patient is added, since there are no tables to insert into.
    rig.newExam();
    rig.record();
    rig.form2().show();
    rig.in2<QPushButton>("sBitBtn1")->click();
    // Exactly one message is left, the save's database error, because the start-up messages were
    // cleared above.
    ASSERT_EQ(rig.messages.shown.size(), 1);
    EXPECT_TRUE(rig.messages.shown.front().startsWith(QStringLiteral("Erro Banco de dados")));
    EXPECT_EQ(rig.nextWindow(100), QStringLiteral("TForm2"));
}

TEST(PatientWindow, EcgLeavesTheUserInTheMainWindowToRecord)
{
    ExamRig rig;
    rig.pastLogin();
    rig.logIn(4);
    rig.newExam();
    // The caption is changed first so the check below proves that "ECG" sets it back.
    rig.in1<QPushButton>("SpeedButton4")->setText(QStringLiteral("outro"));
    rig.form2().show();
    rig.in2<QPushButton>("cmdOK")->click();
    EXPECT_FALSE(rig.form2().isVisible());
    // The recording buttons are shown, while the database buttons sBitBtn5 and sBitBtn6 are both
    // hidden and disabled.
    for (const char* shown : {"BitBtn1", "SpeedButton4", "SpeedButton5", "SpeedButton6", "sBitBtn7"})
        EXPECT_FALSE(rig.in1(shown)->isHidden()) << shown;
    for (const char* off : {"sBitBtn5", "sBitBtn6"}) {
        EXPECT_TRUE(rig.in1(off)->isHidden()) << off;
        EXPECT_FALSE(rig.in1(off)->isEnabled()) << off;
    }
    EXPECT_TRUE(rig.in1("SpeedButton9")->isEnabled());
    EXPECT_EQ(rig.in1<QPushButton>("SpeedButton4")->text(), QStringLiteral("Laudo Paciente"));
    EXPECT_EQ(rig.window->openExam().origin(), 2);
    // Nothing modal opens within a second; the user stays in the main window to record.
    EXPECT_EQ(rig.nextWindow(1000), QStringLiteral("(none)"));
}

TEST(PatientWindow, BackToTheDatabaseOpensTheRegistryWithoutSaving)
{
    ExamRig rig;
    rig.pastLogin();
    rig.logIn(4);
    rig.addPatient(QStringLiteral("Maria Silva"));
    rig.newExam();
    rig.record();
    // Set so the check below shows that leaving for the database clears it.
    rig.window->openExam().setReturnToPatientData(true);
    rig.form2().show();
    rig.in2<QPushButton>("sBitBtn5")->click();
    EXPECT_FALSE(rig.form2().isVisible());
    // A recording was made, yet nothing is stored.
    EXPECT_EQ(rig.storedExams(), 0);
    EXPECT_FALSE(rig.window->openExam().returnToPatientData());
    EXPECT_EQ(rig.window->openExam().origin(), 2);
    EXPECT_EQ(rig.nextWindow(100), QStringLiteral("TFrmPaciente"));
}

// The print panel of an exam the registry opened for changing gives the user back the patient
// data window, with the exam as it was.
TEST(PatientWindow, PrintingTheExamItShowsComesBackToIt)
{
    ExamRig rig;
    rig.pastLogin();
    rig.logIn(4);
    // The main window is told of the login as well, along with the window set.
    rig.window->setLoggedIn(true);
    rig.addPatient(QStringLiteral("Maria Silva"));
    rig.newExam();
    rig.record();
    // The exam is marked as opened from the registry and as returning to the patient data window.
    rig.window->openExam().setOrigin(OpenExam::kFromRegistry);
    rig.window->openExam().setReturnToPatientData(true);
    // Puts the main window into print mode; the main window's sBitBtn3 is then its cancel button,
    // not the patient window's "Limpa Laudo".
    rig.in1<QPushButton>("SpeedButton3")->click();
    ASSERT_TRUE(rig.window->printMode());
    rig.in1<QPushButton>("sBitBtn3")->click(); // Cancel
    EXPECT_EQ(rig.nextWindow(100), QStringLiteral("TForm2"));
    // The patient window comes back showing the exam it had.
    EXPECT_EQ(rig.in2<QLineEdit>("Edit01")->text(), QStringLiteral("Maria Silva"));
}

TEST(MainWindowExamButtons, SaveAsksFirstThenStoresAndOpensTheRegistry)
{
    ExamRig rig;
    rig.pastLogin();
    rig.logIn(4);
    rig.addPatient(QStringLiteral("Maria Silva"));
    rig.newExam();
    rig.record();
    // Set straight in the window texts instead of typed; the save takes it from there into the
    // exam.
    rig.texts().Edit03 = QStringLiteral("64");
    auto* save = rig.in1<QPushButton>("sBitBtn7");
    // The confirmation question is answered no: nothing is stored and no window opens.
    rig.messages.answers = {false};
    save->click();
    EXPECT_EQ(rig.messages.questions,
              QStringList{QStringLiteral("Confirmação de gravação: Dados estão corretos para gravação ?")});
    EXPECT_EQ(rig.storedExams(), 0);
    EXPECT_EQ(rig.nextWindow(100), QStringLiteral("(none)"));
    // With the queued refusal used up, the second click goes on to store and the registry opens.
    save->click();
    EXPECT_EQ(rig.storedExams(), 1);
    EXPECT_EQ(rig.exam().Idade.text(), QStringLiteral("64"));
    EXPECT_EQ(rig.nextWindow(100), QStringLiteral("TFrmPaciente"));
}

// "Salva Dados" pressed while the link listens for a lost device files the recording up to the
// loss with its stamp, and the registry opens; the device plugged in again while the operator
// confirms records nothing over it, then or later.
TEST(MainWindowExamButtons, SaveWhileTheLostDeviceIsAwayFilesTheRecordingUpToTheLoss)
{
    // Two ports are listed; the test device answers only on the second one.
    ExamRig rig(true, {QStringLiteral("/dev/ttyUSB0"), QStringLiteral("/dev/ttyACM3")});
    testing::TestDevice device(rig.port, rig.clock);
    device.answering = {QStringLiteral("/dev/ttyACM3")};
    // Each time the program waits on the fake clock, the device streams data for that many
    // milliseconds.
    rig.clock.onWait = [&device](int ms) { device.stream(ms); };
    // As at the clinic: the login, "Incluir Exame" in the registry, then "ECG" in the patient
    // window (so that time may pass in the main window).
    rig.logIn(4);
    rig.addPatient(QStringLiteral("Maria Silva"));
    // The patient is added before the start sequence runs, so the registry's "Incluir Exame" works
    // on that patient.
    ASSERT_EQ(rig.nextWindow(1000, [](QWidget* w) { static_cast<QDialog*>(w)->accept(); }),
              QStringLiteral("TFrmLogin"));
    // Builds an action for nextWindow that clicks the named button inside the modal window.
    const auto click = [](const char* name) {
        return [name](QWidget* w) { w->findChild<QPushButton*>(QString::fromLatin1(name))->click(); };
    };
    ASSERT_EQ(rig.nextWindow(100, click("cmdIncluiExame")), QStringLiteral("TFrmPaciente"));
    ASSERT_EQ(rig.nextWindow(100, click("cmdOK")), QStringLiteral("TForm2"));
    // The port is chosen directly before the record button is clicked; the device then runs for 4
    // s and the link reports "Comunicação OK".
    rig.window->session().setDevicePort(3);
    rig.in1<QPushButton>("SpeedButton6")->click();
    device.run(4000);
    ASSERT_EQ(rig.in1<QLabel>("StatusBar1Panel4")->text(), QStringLiteral("Comunicação OK"));

    // Pulled out; the other port stays listed.
    device.unplug();
    // Only the first port stays listed after the device is pulled out.
    rig.devices.plug({QStringLiteral("/dev/ttyUSB0")});
    // Ten steps of 500 ms; the status never returns to "Porta de comunicação OK" while the device
    // is away.
    for (int ms = 0; ms < 5000; ms += 500) {
        device.run(500);
        ASSERT_NE(rig.in1<QLabel>("StatusBar1Panel4")->text(), QStringLiteral("Porta de comunicação OK"));
    }
    // The recording: the frames since the live sweep last began, more than a second of them.
    const int recorded = rig.window->samples().count();
    // The count is taken after the loss, so it is the recording up to the loss; the save must file
    // exactly this many samples.
    ASSERT_GT(recorded, 240);
    auto* save = rig.in1<QPushButton>("sBitBtn7");
    ASSERT_FALSE(save->isHidden());
    // The device is plugged in again while the operator reads the confirmation.
    rig.messages.whileAsking = [&] {
        device.answering = {QStringLiteral("/dev/ttyACM3")};
        rig.devices.plug({QStringLiteral("/dev/ttyUSB0"), QStringLiteral("/dev/ttyACM3")});
        device.run(3000);
    };
    save->click();
    ASSERT_EQ(rig.storedExams(), 1) << rig.messages.shown.join(QLatin1Char('|')).toStdString();
    const SqlResult stored = rig.windows->dataModule()->database().exec(
        QStringLiteral("SELECT \"HoraColeta\", \"Curva\" FROM \"Paciente\""));
    ASSERT_TRUE(stored.ok);
    // The stored time comes from the fake clock's current minute, not from a stamp set by hand,
    // since record() is not called here.
    EXPECT_TRUE(stored.rows.first().value(0).toString().startsWith(QStringLiteral("14:07:")));
    // A separate pipeline loads the stored curve, so the count compares what was filed, not what
    // the main window still holds.
    CapturePipeline filed;
    const std::optional<domain::Recording> curve =
        CurveImage::toRecording(stored.rows.first().value(1).toByteArray());
    ASSERT_TRUE(curve);
    filed.loadRecording(curve);
    // Same count as before the device came back: nothing was added during the confirmation.
    EXPECT_EQ(filed.samples().count(), recorded);
    EXPECT_EQ(rig.nextWindow(100), QStringLiteral("TFrmPaciente"));

    // Six more seconds with the device present still start no recording, and the main window's
    // samples stay as filed.
    device.run(6000);
    EXPECT_FALSE(rig.window->session().state().acquiring);
    EXPECT_FALSE(rig.in1("SpeedButton6")->isHidden());
    EXPECT_EQ(rig.window->samples().count(), recorded);
}

TEST(MainWindowExamButtons, PatientDataOpensOnlyForALoggedInUserAndBackOpensTheRegistry)
{
    ExamRig rig;
    rig.pastLogin();
    // With no user logged in, neither the button nor the menu entry opens the patient window.
    rig.in1<QPushButton>("SpeedButton4")->click();
    rig.in1<QAction>("NPaciente")->trigger();
    EXPECT_EQ(rig.nextWindow(100), QStringLiteral("(none)"));
    rig.logIn(4);
    rig.in1<QPushButton>("SpeedButton4")->click();
    // The window opens after exactly 100 ms of fake time: not at 99, but at the next millisecond.
    EXPECT_EQ(rig.nextWindow(99), QStringLiteral("(none)"));
    EXPECT_EQ(rig.nextWindow(1), QStringLiteral("TForm2"));
    rig.in1<QAction>("NPaciente")->trigger();
    EXPECT_EQ(rig.nextWindow(100), QStringLiteral("TForm2"));
    // The main window's back button opens the registry.
    rig.in1<QPushButton>("sSpeedButton6")->click();
    EXPECT_EQ(rig.nextWindow(100), QStringLiteral("TFrmPaciente"));
}

// An exam file of a patient, with a recording and measured values.
QByteArray sampleExamFile(const QString& name, const QString& number)
{
    // Fills the exam fields that the file tests read back; table cell [5][3] is the value the open
    // test later finds as the QT interval.
    ExamData exam;
    exam.Exame = number;
    exam.Nome = name;
    exam.Nascimento = QStringLiteral("01/02/1960");
    exam.Idade = QStringLiteral("64");
    exam.Peso = QStringLiteral("70");
    exam.Altura = QStringLiteral("175");
    exam.DataColeta = QStringLiteral("04/03/2024");
    exam.HoraColeta = QStringLiteral("10:11:12");
    exam.Laudo = QStringLiteral("Ritmo sinusal");
    exam.TabelaValores[5][3] = QStringLiteral("380 ms");
    PointTable points;
    // The P start point is given a value, so the point table written to the file is not all zero.
    points.x(PointTable::PStart) = 120;
    LeadSamples samples;
    // Reset before storing, so the history holds only these 150 frames.
    samples.resetForAcquisition();
    for (int n = 0; n < 150; ++n) {
        const std::vector<std::uint8_t> frame = testing::colonFrame(0, 0x32, testing::frameSamples(n));
        samples.storeHistory(frame.data(), frame.size());
    }
    return buildExamFile(exam, points, samples);
}

QString writeFile(const QString& path, const QByteArray& bytes)
{
    // The file is closed when f goes out of scope, so its bytes are on disk before the caller
    // opens the path; the path is returned even when opening failed, which the EXPECT reports.
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

// A laboratory value nobody typed stays empty: in the window, the database, the exam file and on
// the printed page, where its label stands alone.
TEST(PatientWindow, AValueNotGivenStaysEmptyFromTheWindowToTheDatabaseTheFileAndThePage)
{
    ExamRig rig;
    rig.logIn(4);
    rig.addPatient(QStringLiteral("Maria Silva"));
    rig.newExam();
    rig.record();
    // Age and weight are given; height and the five laboratory values are not.
    rig.texts().Edit03 = QStringLiteral("64");
    rig.texts().Edit06 = QStringLiteral(" 70");
    // Saved through the main window's path, without the confirmation question.
    ASSERT_TRUE(rig.form().saveFromMainWindow(rig.windows->examStore()));
    const SqlResult stored = rig.windows->dataModule()->database().exec(
        QStringLiteral("SELECT \"CT\", \"CHDL\", \"CLDL\", \"Trig\", \"Glic\", \"Peso\" FROM \"Paciente\""));
    ASSERT_TRUE(stored.ok && stored.rows.size() == 1);
    // The first five columns are the laboratory values and are stored as NULL, not as empty text;
    // the weight keeps its padded " 70".
    for (int c = 0; c < 5; ++c)
        EXPECT_TRUE(stored.rows[0].value(c).isNull()) << c;
    EXPECT_EQ(stored.rows[0].value(5).toString(), QStringLiteral(" 70"));

    const QString path = rig.dir.filePath(QStringLiteral("exame.crv"));
    // The queued path answers the file dialog that writeOpenExam opens.
    rig.files.answer(path);
    rig.windows->examFiles().writeOpenExam();
    ExamData written;
    PointTable points;
    LeadSamples samples;
    ASSERT_TRUE(readExamFile(path, written, points, samples));
    // The laboratory values stay empty in the file, and IMC does too, since no height was given.
    for (const QString& notGiven : {written.CT.text(), written.CHDL.text(), written.CLDL.text(),
                                    written.Trig.text(), written.Glic.text(), written.IMC.text()})
        EXPECT_TRUE(notGiven.isEmpty()) << notGiven.toStdString();

    RecordingCanvas page;
    composeReportPage(page, rig.window->printing().reportRequest());
    QStringList printed;
    // Only page texts are gathered; each label must appear as a text of its own, with nothing
    // written after it.
    for (const RecordingCanvas::Primitive& p : page.of(RecordingCanvas::Kind::PageText))
        printed << p.text;
    for (const char* label : {"C. H.D.L.(mg/dL): ", "C. L.D.L.(mg/dL): ", "Triglicérides (mg/dL): ",
                              "C. T.    (mg/dL): ", "Glicemia      (mg/dL): "})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(label))) << label << printed.join('|').toStdString();
}

TEST(EngineeringExamFiles, OpenReadsShowsAndFilesTheExam)
{
    ExamRig rig;
    // Cancelled: nothing.
    rig.in1<QPushButton>("SpeedButton1")->click();
    ASSERT_EQ(rig.files.offers.size(), 1);
    EXPECT_TRUE(rig.files.offers[0].open);
    ASSERT_EQ(rig.files.offers[0].types.size(), 1);
    EXPECT_EQ(rig.files.offers[0].types[0].title, QStringLiteral("ECG+dados(*.crv)"));
    EXPECT_TRUE(rig.messages.shown.isEmpty());

    // A damaged file: told, and the open exam stays as it was.
    rig.exam().Nome = QStringLiteral("Paula Reis");
    rig.texts().Memo2 = QStringLiteral("Laudo em curso");
    QByteArray damaged = sampleExamFile(QStringLiteral("Carla Dias"), QStringLiteral("202400077"));
    // Flips bits of the file's last byte, which the reader reports as an ECG CRC failure.
    damaged[damaged.size() - 1] = char(damaged.back() ^ 0x55);
    rig.files.answer(writeFile(rig.dir.filePath(QStringLiteral("dano.crv")), damaged));
    rig.in1<QPushButton>("SpeedButton1")->click();
    EXPECT_EQ(rig.messages.shown, QStringList{QStringLiteral("Arquivo com problema , ECG com CRC inválido")});
    // The failed read leaves the open exam's name and report untouched, and nothing is filed.
    EXPECT_EQ(rig.exam().Nome.text(), QStringLiteral("Paula Reis"));
    EXPECT_EQ(rig.texts().Memo2, QStringLiteral("Laudo em curso"));
    EXPECT_EQ(rig.storedExams(), 0);

    // A file that cannot be opened is told too.
    rig.messages.shown.clear();
    // The path does not exist; the message names the file.
    rig.files.answer(rig.dir.filePath(QStringLiteral("sumiu.crv")));
    rig.in1<QPushButton>("SpeedButton1")->click();
    ASSERT_EQ(rig.messages.shown.size(), 1);
    EXPECT_TRUE(rig.messages.shown.front().contains(QStringLiteral("sumiu.crv")));

    rig.messages.shown.clear();
    rig.files.answer(writeFile(rig.dir.filePath(QStringLiteral("bom.crv")),
                               sampleExamFile(QStringLiteral("Carla Dias"), QStringLiteral("202400077"))));
    rig.in1<QPushButton>("SpeedButton1")->click();
    EXPECT_EQ(rig.exam().Nome.text(), QStringLiteral("Carla Dias"));
    EXPECT_EQ(rig.in2<QLineEdit>("Edit01")->text(), QStringLiteral("Carla Dias"));
    // The report keeps the line feed that ends its section.
    EXPECT_EQ(rig.in2<QPlainTextEdit>("Memo2")->toPlainText(), QStringLiteral("Ritmo sinusal\n"));
    EXPECT_EQ(rig.window->openExam().measurement().intervals[Interval::QT], QStringLiteral("380 ms"));
    // 150 frames were written, and more than 100 samples must be rebuilt for the review.
    EXPECT_GT(rig.window->samples().count(), 100); // the recording is rebuilt for the review
    EXPECT_EQ(rig.in1<QAction>("NPaciente")->text(), QStringLiteral("    Paciente  :  Carla Dias"));
    // The file's patient is new to the database, so it is told as new and the exam is filed once.
    EXPECT_EQ(rig.messages.shown, QStringList{QStringLiteral("Novo paciente")});
    EXPECT_EQ(rig.storedExams(), 1);
    EXPECT_FALSE(rig.window->openExam().isUnfiledFile());
}

TEST(EngineeringExamFiles, SaveWritesTheFileTheUserChoseAndTheCounter)
{
    ExamRig rig;
    rig.logIn(4);
    SaveConfirmationWindow& notice = rig.windows->saveConfirmation();
    // Incomplete patient data: told in the save-confirmation window, nothing asked or written.
    rig.texts().Edit01 = QStringLiteral("Ana");
    rig.in1<QPushButton>("SpeedButton2")->click();
    EXPECT_EQ(notice.upperText(), QStringLiteral("Dados do paciente incompleto"));
    EXPECT_EQ(notice.lowerText(), QStringLiteral("Digite dados do paciente para salvar"));
    EXPECT_TRUE(notice.isVisible());
    // The notice is shown and no file dialog is offered.
    EXPECT_TRUE(rig.files.offers.empty());
    notice.close();

    rig.addPatient(QStringLiteral("Maria Silva"));
    rig.newExam();
    rig.record();
    rig.texts().Edit03 = QStringLiteral("64");
    rig.texts().Edit06 = QStringLiteral(" 70");
    rig.texts().Edit07 = QStringLiteral("175");
    // Cancelled: nothing written.
    rig.in1<QPushButton>("SpeedButton2")->click();
    ASSERT_EQ(rig.files.offers.size(), 1);
    EXPECT_FALSE(rig.files.offers[0].open);
    EXPECT_TRUE(rig.files.offers[0].suggestedPath.endsWith(QStringLiteral("202400002Maria Silva.crv")));
    EXPECT_FALSE(notice.isVisible());

    // The chosen name is cut at its first dot; the folders stay.
    QDir(rig.dir.path()).mkpath(QStringLiteral("v1.2"));
    const QString chosen = rig.dir.filePath(QStringLiteral("v1.2/exame.final"));
    rig.files.answer(chosen);
    rig.in1<QPushButton>("SpeedButton2")->click();
    const QString written = rig.dir.filePath(QStringLiteral("v1.2/exame.crv"));
    ASSERT_TRUE(QFile::exists(written));
    EXPECT_TRUE(notice.isVisible());
    EXPECT_EQ(notice.upperText(), QStringLiteral("Gravação dos dados com sucesso"));
    // The notice's lower line shows the path as chosen, before the extension was replaced.
    EXPECT_EQ(notice.lowerText(), chosen);
    // The exam counter written to the settings file reads 2 after this save.
    EXPECT_EQ(
        QSettings(rig.settingsPath(), QSettings::IniFormat).value(QStringLiteral("Form/Exames")).toInt(), 2);
    // What was written reads back with the window's fields.
    ExamData back;
    PointTable points;
    LeadSamples samples;
    ASSERT_TRUE(readExamFile(written, back, points, samples));
    EXPECT_EQ(back.Nome.text(), QStringLiteral("Maria Silva"));
    EXPECT_EQ(back.Exame.text(), QStringLiteral("202400002"));
    // The padded " 70" of the window is written as "70".
    EXPECT_EQ(back.Peso.text(), QStringLiteral("70"));
    // The file holds the whole recording: its history write position equals the main window's
    // recording size.
    EXPECT_EQ(samples.historyWrite(), rig.window->samples().recordingSize());

    // A folder that cannot be written: told in a message, with the file and the reason; no success
    // window.
    notice.close();
    const QString unwritable = rig.dir.filePath(QStringLiteral("nao/existe/exame.crv"));
    rig.messages.shown.clear();
    rig.files.answer(unwritable);
    rig.in1<QPushButton>("SpeedButton2")->click();
    EXPECT_FALSE(notice.isVisible());
    ASSERT_EQ(rig.messages.shown.size(), 1);
    // The message has three lines: the failure, the path with native separators and the system's
    // reason.
    const QStringList told = rig.messages.shown.front().split(QLatin1Char('\n'));
    ASSERT_EQ(told.size(), 3);
    EXPECT_EQ(told[0], QStringLiteral("Não foi possível gravar o arquivo do exame"));
    EXPECT_EQ(told[1], QDir::toNativeSeparators(unwritable));
    EXPECT_FALSE(told[2].isEmpty()); // the system's reason
}

// The registry's "Exportar dados" restores the selected exam, then writes it; "Importar dados"
// reads the file back into the open exam and files it, finding the patient by name.
TEST(ExamFileTransfer, AnExportedStoredExamReadsBackWholeAndIsNotFiledTwice)
{
    ExamRig rig;
    rig.logIn(4);
    rig.addPatient(QStringLiteral("Maria Silva"));
    rig.newExam();
    rig.record();
    rig.texts().Edit03 = QStringLiteral("64");
    rig.texts().Edit06 = QStringLiteral(" 70");
    rig.texts().Edit07 = QStringLiteral("175");
    // A report longer than the exam file's field: stored whole, cut in the file, and told.
    rig.texts().Memo2 = QStringLiteral("Ritmo sinusal") + QString(590, QLatin1Char('.'));
    ASSERT_TRUE(rig.form().saveFromMainWindow(rig.windows->examStore()));
    const QString number = rig.exam().Exame.text();

    // Another exam is open when the stored one is exported.
    rig.newExam();
    ExamStore& store = *rig.windows->examStore();
    ASSERT_TRUE(store.findExamByNumber(number));
    ASSERT_TRUE(store.restoreExamRecord());
    // Taken after the restore, so it is the stored exam's recording that the import must bring
    // back.
    const int recording = rig.window->samples().recordingSize();
    const QString path = rig.dir.filePath(QStringLiteral("exportado.crv"));
    rig.files.answer(path);
    rig.windows->examFiles().writeOpenExam();
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_EQ(rig.messages.shown,
              QStringList{QStringLiteral(
                  "Texto maior que o campo, cortado: Laudo (603 caracteres, mantidos os primeiros 500)")});
    rig.messages.shown.clear();

    // Yet another new exam is open before the file is read, so the checks show data that came from
    // the file.
    rig.newExam();
    rig.files.answer(path);
    rig.windows->examFiles().readChosenFile();
    EXPECT_EQ(rig.exam().Exame.text(), number);
    EXPECT_EQ(rig.exam().Nome.text(), QStringLiteral("Maria Silva"));
    EXPECT_EQ(rig.exam().Peso.text(), QStringLiteral("70"));
    EXPECT_TRUE(rig.exam().Laudo.text().startsWith(QStringLiteral("Ritmo sinusal")));
    EXPECT_EQ(rig.window->samples().recordingSize(), recording);
    // The same patient and an exam already reported: told, and nothing filed twice.
    EXPECT_EQ(rig.messages.shown,
              (QStringList{QStringLiteral("Paciente já existe"), QStringLiteral("Exame já existe"),
                           QStringLiteral("Já foi Laudado")}));
    EXPECT_EQ(rig.storedExams(), 1);
}

// One user for the command-line test, and whether that user may save the exam opened at start.
struct CommandLineCase
{
    const char* name;
    LoggedInUser user;
    bool editable;
};

class CommandLineExam : public ::testing::TestWithParam<CommandLineCase>
{};

TEST_P(CommandLineExam, IsViewedOnlyUnlessAUserWhoMayEditLogsIn)
{
    const CommandLineCase& c = GetParam();
    ExamRig rig;
    const QString path = writeFile(rig.dir.filePath(QStringLiteral("duplo clique.crv")),
                                   sampleExamFile(QStringLiteral("Carla Dias"), QStringLiteral("202400077")));
    // Opening a file at start shows it read-only: recording is off, the patient caption shows the
    // name, and nothing is filed yet.
    ASSERT_TRUE(rig.windows->openExamFileAtStart(path));
    EXPECT_TRUE(rig.exam().ViewOnly);
    EXPECT_FALSE(rig.in1("SpeedButton6")->isEnabled());
    EXPECT_EQ(rig.in1<QAction>("NPaciente")->text(), QStringLiteral("    Paciente  :  Carla Dias"));
    EXPECT_EQ(rig.storedExams(), 0);

    // The login lets the user in; the patient window opens on the file's exam.
    rig.windows->setUser(c.user);
    EXPECT_EQ(rig.nextWindow(1000, [](QWidget* w) { static_cast<QDialog*>(w)->accept(); }),
              QStringLiteral("TFrmLogin"));
    bool saveOffered = false;
    // The patient window is inspected in the action: save is clicked when it is offered, otherwise
    // the window is closed.
    EXPECT_EQ(rig.nextWindow(100,
                             [&](QWidget* w) {
                                 saveOffered =
                                     !w->findChild<QWidget*>(QStringLiteral("sBitBtn1"))->isHidden();
                                 if (saveOffered)
                                     w->findChild<QPushButton*>(QStringLiteral("sBitBtn1"))->click();
                                 else
                                     w->close();
                             }),
              QStringLiteral("TForm2"));
    EXPECT_EQ(saveOffered, c.editable);
    // Saved, the exam is filed with its patient.
    EXPECT_EQ(rig.storedExams(), c.editable ? 1 : 0);
}

// Nobody logged in and level 2 may only view; level 4 may save, and the save files the exam with
// its patient.
INSTANTIATE_TEST_SUITE_P(Users, CommandLineExam,
                         ::testing::Values(CommandLineCase{"NobodyLoggedIn", {}, false},
                                           CommandLineCase{"Technician", {true, 2, "Téc", ""}, false},
                                           CommandLineCase{"Admin", {true, 4, "Adm", "1"}, true}),
                         [](const ::testing::TestParamInfo<CommandLineCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(CommandLineExamFile, ADamagedFileIsToldAndNothingOpens)
{
    ExamRig rig;
    QByteArray bytes = sampleExamFile(QStringLiteral("Carla Dias"), QStringLiteral("202400077"));
    // The position just after the file's second line feed.
    const qsizetype header = bytes.indexOf('\n', bytes.indexOf('\n') + 1) + 1;
    // Flips the lowest bit of the fourth byte after that position, which the reader reports as a
    // patient data CRC failure.
    bytes[header + 3] = char(bytes[header + 3] ^ 0x01);
    EXPECT_FALSE(
        rig.windows->openExamFileAtStart(writeFile(rig.dir.filePath(QStringLiteral("x.crv")), bytes)));
    EXPECT_EQ(rig.messages.shown,
              QStringList{QStringLiteral("Arquivo com problema , Dados do paciente com CRC inválido")});
    // The refused file leaves the exam editable, and the usual login and registry still follow.
    EXPECT_FALSE(rig.exam().ViewOnly);
    rig.pastLogin();
}

TEST(Shot, Pages)
{
    // Runs only when this variable names a folder; otherwise the test is skipped.
    const QString dir = qEnvironmentVariable("QUORVEX_SHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP();
    ExamRig rig;
    rig.logIn(3, QStringLiteral("Dra. Lia Moreira"), QStringLiteral("CRM 123456"));
    rig.addPatient(QStringLiteral("Maria Aparecida Santos"));
    rig.texts().sEdit1 = QStringLiteral("Rua das Acácias, 120 - Campinas");
    rig.texts().sEdit2 = QStringLiteral("123.456.789-09");
    rig.texts().Edit08 = QStringLiteral("Fem.");
    rig.newExam();
    // Computed after the new exam starts, from the birth date of the registry row.
    rig.form().computeAgeFromBirthDate();
    // Writes one window text through a pointer to member, converting from UTF-8.
    const auto set = [&](QString ExamWindowTexts::*t, const char* v) {
        rig.texts().*t = QString::fromUtf8(v);
    };
    set(&ExamWindowTexts::Edit06, " 68");
    set(&ExamWindowTexts::Edit07, "162");
    set(&ExamWindowTexts::Edit19, " 25");
    set(&ExamWindowTexts::Edit09, "130");
    set(&ExamWindowTexts::Edit10, " 85");
    set(&ExamWindowTexts::Edit04, "210");
    set(&ExamWindowTexts::Edit11, " 48");
    set(&ExamWindowTexts::Edit05, "135");
    set(&ExamWindowTexts::Edit12, "160");
    set(&ExamWindowTexts::Edit18, " 98");
    set(&ExamWindowTexts::Edit17, "Losartana 50 mg, sinvastatina 20 mg");
    set(&ExamWindowTexts::Memo1,
        "Hipertensa há 10 anos. Palpitações ocasionais. Exame de rotina pré-operatório.");
    set(&ExamWindowTexts::txtMedico, "Dr. Paulo Mendes");
    set(&ExamWindowTexts::txtCRMSolicit, "CRM 98765");
    // Called after the texts are changed directly, so the windows take them up.
    rig.form().windowTextsReplaced();
    // The patient window takes the main window's size when shown, so this sets the size of both
    // pictures.
    rig.window->resize(1100, 760);
    rig.form2().show();
    for (int i : {182, 199, 12})
        rig.in2<QListWidget>("sCheckListBox1")->item(i)->setCheckState(Qt::Checked);
    // Each page is shown and painted before it is grabbed, and each is saved as its own PNG in the
    // chosen folder.
    rig.form2().showDataPage();
    QApplication::processEvents();
    rig.form2().grab().save(dir + "/patient-window-data.png");
    rig.form2().showReportPage();
    QApplication::processEvents();
    rig.form2().grab().save(dir + "/patient-window-report.png");
    rig.form2().close();
}

} // namespace
} // namespace quorvex
