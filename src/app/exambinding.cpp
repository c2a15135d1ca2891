/*
 * Wires the patient window, the main window's named buttons and patient menu action, the exam file
 * transfer and the patient form together, so that each user action reaches PatientForm and each
 * outcome comes back as a message, a notice window or a step of the main window's sequencer.
 * Saving from either window asks PatientForm to file the exam and then reads the open exam's
 * SaveAborted flag to schedule either the patient window again or the patient registry. A file
 * named at start is opened view-only and remembered in m_commandLineExam, which
 * openCommandLineExamAfterLogin consumes once. The handlers share the open exam's data held by the
 * main window, and several of them both read and write it.
 */
#include "app/exambinding.h"

#include "app/core/examcontrols.h"
#include "app/core/examfiletransfer.h"
#include "app/core/openexam.h"
#include "app/core/patientform.h"
#include "app/engineeringpanel.h"
#include "app/mainwindow.h"
#include "app/mainwindowcontrols.h"
#include "app/patientwindow.h"
#include "platform/messagesink.h"
#include "storage/examfile.h"
#include "storage/examstore.h"
#include "storage/examwindowtexts.h"
#include "windows/saveconfirmationwindow.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>

namespace quorvex {

namespace {

// Searches all descendants of parent by object name and returns null when no child has that name
// or the child is not a T. Most callers in this file dereference the result directly, so they rely
// on the named control being there.
template <typename T = QWidget>
T* named(const QObject& parent, const char* name)
{
    return parent.findChild<T*>(QString::fromLatin1(name));
}

} // namespace

// The patient menu action is looked up once and kept, because showPatientMenuCaption writes to it
// after every save and every file read.
ExamBinding::ExamBinding(MainWindow& main, PatientForm& form, PatientWindow& window,
                         SaveConfirmationWindow& saved, ExamStore* store, ExamFileTransfer& files,
                         QObject* parent)
    : QObject(parent), m_main(main), m_form(form), m_window(window), m_saved(saved), m_store(store),
      m_patientMenu(named<QAction>(main, "NPaciente"))
{
    connect(&window, &PatientWindow::saveClicked, this, &ExamBinding::savePatientWindow);
    connect(&window, &PatientWindow::ecgClicked, this, &ExamBinding::ecg);
    connect(&window, &PatientWindow::backClicked, this, &ExamBinding::backToRegistry);

    connect(named<QPushButton>(main, "sBitBtn7"), &QPushButton::clicked, this, &ExamBinding::saveMainWindow);
    connect(named<QPushButton>(main, "SpeedButton4"), &QPushButton::clicked, this,
            &ExamBinding::openPatientWindow);
    connect(m_patientMenu, &QAction::triggered, this, &ExamBinding::openPatientWindow);
    // The registry button is routed straight to the sequencer, so the binding does no work of its
    // own on that click.
    connect(named<QPushButton>(main, "sSpeedButton6"), &QPushButton::clicked, &main.sequencer(),
            &WindowSequencer::enablePatientRegistryTimer);
    // Reading and writing run inside ExamFileTransfer; only their outcome signals come back to
    // this class.
    connect(named<QPushButton>(main, "SpeedButton1"), &QPushButton::clicked, &files,
            &ExamFileTransfer::readChosenFile);
    connect(named<QPushButton>(main, "SpeedButton2"), &QPushButton::clicked, &files,
            &ExamFileTransfer::writeOpenExam);
    connect(&files, &ExamFileTransfer::patientDataIncomplete, this, &ExamBinding::showIncompletePatientData);
    connect(&files, &ExamFileTransfer::examFileWritten, this, &ExamBinding::showExamFileWritten);
    // Told in front of whichever window the user is in (the registry, the main window).
    connect(&files, &ExamFileTransfer::examFileNotWritten, this,
            [this](const QString& path, const Result<StorageFailure>& failure) {
                // Three lines: storageMessage's text for the reason (given an empty second
                // argument), the path with the platform's separators, then the failure's detail.
                m_main.messages().show(QStringLiteral("%1\n%2\n%3")
                                           .arg(storageMessage(failure.reason(), {}),
                                                QDir::toNativeSeparators(path), failure.detail()));
            });
    connect(&files, &ExamFileTransfer::examFileRead, this, &ExamBinding::showExamFileRead);
    connect(&files, &ExamFileTransfer::examFileNotRead, this, &ExamBinding::tellUnreadable);
    connect(&files, &ExamFileTransfer::examNotFiled, this, &ExamBinding::tell);

    // Each change of clinical editing applies the control settings and measurement editability
    // again from the current exam data.
    connect(&form, &PatientForm::clinicalEditingChanged, this, &ExamBinding::applyClinicalEditing);
    connect(&form, &PatientForm::newExamStarted, &main, &MainWindow::showExam);
    connect(&form, &PatientForm::examDataReset, &main.measurement(), &MeasurementSession::resetStStep);
}

void ExamBinding::setUser(const LoggedInUser& user)
{
    m_form.setUser(user);
}

void ExamBinding::showPatientMenuCaption()
{
    // An empty caption leaves the menu item's text as it was, so an operation that leaves no
    // caption keeps the previous one.
    const QString& caption = m_form.texts().patientMenuCaption;
    if (!caption.isEmpty())
        m_patientMenu->setText(caption);
}

void ExamBinding::tell(const Result<StorageFailure>& failure)
{
    // Nothing is shown when storageMessage returns empty text for the failure.
    const QString text = storageMessage(failure);
    if (!text.isEmpty())
        m_main.messages().show(text);
}

void ExamBinding::tellUnreadable(const QString& path, const Result<StorageFailure>& failure)
{
    // Unlike tell, this always shows a message: when storageMessage has no text, a fallback names
    // the path and the failure's detail.
    QString text = storageMessage(failure);
    // A file that cannot be opened at all is told too, with the system's reason.
    if (text.isEmpty())
        text = QStringLiteral("Arquivo não pode ser aberto: %1\n%2")
                   .arg(QDir::toNativeSeparators(path), failure.detail());
    m_main.messages().show(text);
}

void ExamBinding::applyClinicalEditing(bool on)
{
    // The settings list is built from the on flag, the exam's RecordingAllowed and the engineering
    // panel's filter wish, and its entries are applied in order.
    const ExamData& d = m_main.openExam().data();
    const bool filterWanted = named<EngineeringPanel>(m_main, "sPanel16")->filterButtonWanted();
    for (const ControlSetting& s : clinicalEditingSettings(on, d.RecordingAllowed, filterWanted))
        applyControlSetting(m_main, s);
    // Clicks of measurement mode count only while the exam may be changed.
    m_main.measurement().setEditable(d.ExamEditable);
}

void ExamBinding::savePatientWindow()
{
    // An empty optional means the date was refused. Otherwise the value is a FilingResult that
    // converts to false when filing failed.
    const std::optional<FilingResult> saved = m_form.saveFromPatientWindow(m_store);
    if (!saved) {
        // A date after today: nothing saved, the window stays open.
        m_window.showStatus(QString::fromLatin1(PatientForm::kIncorrectDate));
        return;
    }
    // A failed filing is reported, but the flow goes on: the caption is refreshed and the next
    // window is still chosen from SaveAborted.
    if (!*saved)
        tell(saved->status());
    showPatientMenuCaption();
    WindowSequencer& sequence = m_main.sequencer();
    if (m_main.openExam().data().SaveAborted) {
        // Shown again, with its contents.
        sequence.enablePatientWindowTimer();
    } else {
        m_form.leaveForRegistry();
        sequence.enablePatientRegistryTimer();
    }
    // The next window is only scheduled above; this window closes in both branches.
    m_window.close();
}

void ExamBinding::ecg()
{
    // Applies the fixed ECG settings, relabels SpeedButton4, turns sPageControl1 to its first page
    // if it exists, then hands the form to the main window.
    for (const ControlSetting& s : ecgButtonSettings())
        applyControlSetting(m_main, s);
    named<QPushButton>(m_main, "SpeedButton4")->setText(QStringLiteral("Laudo Paciente"));
    if (auto* pages = named<QTabWidget>(m_main, "sPageControl1"))
        pages->setCurrentIndex(0);
    m_form.leaveForMainWindow();
    m_window.close();
}

void ExamBinding::backToRegistry()
{
    m_form.leaveForRegistry();
    m_main.sequencer().enablePatientRegistryTimer();
    m_window.close();
}

void ExamBinding::saveMainWindow()
{
    // Nothing is filed unless the user confirms the dialog.
    if (!m_main.messages().confirm(QStringLiteral("Confirmação de gravação"),
                                   QStringLiteral("Dados estão corretos para gravação ?")))
        return;
    // This path has no refused-date case, so a FilingResult always comes back. It uses the same
    // SaveAborted choice as the patient window, but no window is closed.
    const FilingResult saved = m_form.saveFromMainWindow(m_store);
    if (!saved)
        tell(saved.status());
    showPatientMenuCaption();
    if (m_main.openExam().data().SaveAborted)
        m_main.sequencer().enablePatientWindowTimer();
    else
        m_main.sequencer().enablePatientRegistryTimer();
}

void ExamBinding::openPatientWindow()
{
    // Ignored with no logged-in user, and also while measurement mode is on.
    if (!m_form.user().loggedIn)
        return;
    // In measurement mode the measurement leaves first; that path belongs to measurement mode.
    if (m_main.measurement().isOn())
        return;
    m_main.sequencer().enablePatientWindowTimer();
}

void ExamBinding::showIncompletePatientData()
{
    m_saved.setUpperText(QString::fromUtf8(kIncompletePatientTitle));
    m_saved.setLowerText(QString::fromUtf8(kIncompletePatientHint));
    m_saved.show();
}

void ExamBinding::showExamFileWritten(const QString& chosenPath)
{
    // The chosen path goes in the lower line and the saved text in the upper line; the main
    // window's progress bar is reset to zero before the notice is shown.
    m_saved.setLowerText(QDir::toNativeSeparators(chosenPath));
    m_saved.setUpperText(QString::fromUtf8(kExamFileSaved));
    named<QProgressBar>(m_main, "ProgressBar1")->setValue(0);
    m_saved.show();
}

void ExamBinding::showExamFileRead()
{
    showPatientMenuCaption();
    m_main.showExam();
}

bool ExamBinding::openExamFileAtStart(const QString& path)
{
    // On a failed read, tellUnreadable always shows a message and the exam flags are left
    // untouched.
    if (const Result<StorageFailure> read = m_form.readExamFile(path); !read) {
        tellUnreadable(path, read);
        return false;
    }
    // Viewed only until a user who may edit exams logs in; not filed until it is saved.
    OpenExam& exam = m_main.openExam();
    ExamData& d = exam.data();
    d.ViewOnly = true;
    d.ExamEditable = false;
    d.RecordingAllowed = false;
    // Marked as an unfiled file; the form is told the exam is neither new nor in clinical editing.
    exam.setUnfiledFile(true);
    m_form.setNewExam(false);
    m_form.setClinicalEditing(false);
    showPatientMenuCaption();
    m_main.showExam();
    // Set only after a successful read, so openCommandLineExamAfterLogin acts on it at most once.
    m_commandLineExam = true;
    return true;
}

bool ExamBinding::openCommandLineExamAfterLogin()
{
    if (!m_commandLineExam)
        return false;
    // Cleared first, so a later login returns false.
    m_commandLineExam = false;
    const LoggedInUser& user = m_form.user();
    // The profiles that may open exams for changing ("Editar  Exame"): physician and above.
    if (user.loggedIn && user.profileLevel >= 3) {
        ExamData& d = m_main.openExam().data();
        d.ViewOnly = false;
        d.ExamEditable = true;
    }
    // This also runs for profiles below 3 and without a login: the patient window still opens on
    // its data page, but the exam stays view-only.
    m_window.showDataPage();
    m_main.sequencer().enablePatientWindowTimer();
    return true;
}

} // namespace quorvex
