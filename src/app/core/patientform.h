#pragma once

#include "app/core/loggedinuser.h"
#include "app/core/reportaccess.h"
#include "storage/examfile.h"
#include "storage/examstore.h"
#include "storage/reportphrases.h"

#include <QObject>
#include <QString>

#include <array>
#include <optional>
#include <span>

namespace quorvex {

class Clock;
class Database;
class GainFilterStatus;
class CapturePipeline;
class OpenExam;
struct ExamWindowTexts;

// The patient data and report window (`TForm2`) without the window: the start of a new exam, the
// reset of the exam's clinical data, which fields may be changed by whom, the report phrases, the
// number fields, the age, and the save. It works on the open exam and on the window texts that
// the exam store also reads and writes; the window shows those texts, writes what the user types
// into them, and applies the control states decided here.
class PatientForm : public QObject
{
    Q_OBJECT

public:
    // The window's controls whose state is decided here, as they are at start.
    struct Controls
    {
        bool clinicalFields = true; // age and its unit, weight, height, pressures, laboratory values,
                                    // medication, clinical data
        bool clearButton = true;    // "Limpa Laudo" (`sBitBtn3`)
        bool phrases = true;        // the phrases and the report text (`sCheckListBox1`, `Memo2`)
        bool requesting = false;    // `txtMedico`, `txtCRMSolicit`
        bool reporting = false;     // `txtMedLaudo`, `txtCRM`
        bool saveButton = true;     // "Salva Dados" (`sBitBtn1`), enabled and shown

        bool operator==(const Controls&) const = default;
    };

    // A number field: the control, its text, and whether leaving it aligns the number (the age
    // only filters its keys).
    struct NumberField
    {
        const char* control;
        QString ExamWindowTexts::*text;
        bool alignedWhenLeft;
    };
    static std::span<const NumberField> numberFields();
    // The number field of a control; null for another control.
    static const NumberField* numberField(const QString& control);

    // The texts the status banner `lblStatus` shows.
    static constexpr const char* kIncorrectDate = "Data incorreta";
    // The patient menu item's caption while an exam is being saved.
    static constexpr const char* kPatientMenu = "    Paciente  :  ";

    PatientForm(OpenExam& exam, ExamWindowTexts& texts, CapturePipeline& capture,
                GainFilterStatus& selections, Clock& clock);

    ExamWindowTexts& texts() { return m_texts; }
    const ExamWindowTexts& texts() const { return m_texts; }
    const Controls& controls() const { return m_controls; }

    // The database that gives the exam numbers when workstations share it; null (or the embedded
    // file) leaves them to the settings' counter.
    void setCounterDatabase(Database* db) { m_counterDb = db; }
    // The logged-in user, whose profile decides what may be changed and who signs a report.
    void setUser(const LoggedInUser& user) { m_user = user; }
    const LoggedInUser& user() const { return m_user; }
    // `ckbNovoExame`: the exam is new (set by the registry for a new exam, cleared for a stored one).
    bool isNewExam() const { return m_newExam; }
    void setNewExam(bool on) { m_newExam = on; }

    // A new exam: the counter and number, the clinical data, the measurement, the capture store,
    // gain and filter. Fails only when the shared counter cannot be advanced: the exam then has
    // the workstation's own next number, and the caller tells the user.
    [[nodiscard]] Result<StorageFailure> startNewExam();
    // The clinical part of the open exam back to its empty values; the identification, the dates
    // and times, the collector, gain and filter stay.
    void resetExamData();
    // The clinical fields open or closed, with the main window's exam buttons.
    void setClinicalEditing(bool on);
    // The window became active: the report controls, the save button, the exam's flags and the
    // signature by the activation table.
    ReportAccess activate();

    // The window texts were replaced by another operation (loading a patient, restoring an exam):
    // a restored exam's report starts with every phrase unticked, or, opened for viewing, with the
    // phrases it was written with ticked. The window shows them again.
    void windowTextsReplaced();
    // The open exam's fields into the window texts (after reading an exam file).
    void showExamData();
    // Every window text of the field table into the open exam, as typed; the date of birth as
    // short date text.
    void takeWindowFields();

    // Reading an exam file ("Abre arquivos salvos", "Importar dados", a file named on the command
    // line): when the file is sound its exam replaces the open one, clinical data, measured values,
    // points and recording (rebuilt into the lead samples), and the windows show it; otherwise
    // nothing changes and the result says why. Texts cut to their fields are listed in `cut`.
    [[nodiscard]] Result<StorageFailure> readExamFile(const QString& path,
                                                      std::vector<CutText>* cut = nullptr);
    // The exam file of the open exam: the window's fields, the measured values as shown, the points
    // and the recording.
    QByteArray examFileBytes();
    // The window's texts longer than the open exam's fields (a long report): the file keeps only
    // the first characters of each.
    std::vector<CutText> windowTextsCut() const;
    // The patient data an exam file needs: a name of 4 characters or more and the age.
    bool patientDataComplete() const;

    // The report phrases: ticking appends the phrase, unticking writes the report again from the
    // ticked phrases.
    bool isTicked(int phrase) const { return m_ticked[std::size_t(phrase)]; }
    std::span<const bool> ticked() const { return m_ticked; }
    void tickPhrase(int phrase, bool ticked);
    // "Limpa Laudo": the report emptied and every phrase unticked.
    void clearReport();
    // The hidden `sBitBtn2`: every phrase unticked, the report kept.
    void untickPhrases();

    // A number field left: its number right-aligned; leaving the height also computes the
    // body-mass index.
    void numberFieldLeft(const NumberField& field);
    // The age and its unit from the date of birth (`dtEdit`) and today.
    void computeAgeFromBirthDate();

    // The date check of the patient window's save: the collection and report dates lie on or
    // before today.
    bool datesCorrect() const;
    // "Salva Dados" of the patient window: the date check, the window's fields into the exam and
    // the save. None when the date check failed and nothing was saved; otherwise what the store
    // did (SaveAborted tells whether the exam was stored). Without a store the exam cannot be saved.
    std::optional<FilingResult> saveFromPatientWindow(ExamStore* store);
    // "Salva Dados" of the main window, after its confirmation: the same without the date check.
    FilingResult saveFromMainWindow(ExamStore* store);
    // The window is left for the registry ("Voltar para o Banco de dados", a save that went
    // through) or for the main window ("ECG").
    void leaveForRegistry();
    void leaveForMainWindow();

Q_SIGNALS:
    // The window shows every text again.
    void textsChanged();
    // The report text changed (a phrase ticked or unticked, the report cleared).
    void reportChanged();
    // The window applies controls().
    void controlsChanged();
    // The main window's exam buttons follow the clinical fields (clinicalEditingSettings).
    void clinicalEditingChanged(bool on);
    // A new exam began: the main window lays out and draws its empty traces again.
    void newExamStarted();
    // The clinical data were reset: the measured-value displays show nothing and measurement
    // starts again.
    void examDataReset();

private:
    FilingResult save(ExamStore* store);

    OpenExam& m_exam;
    ExamWindowTexts& m_texts;
    // A new exam resets the capture store and an exam file's recording is loaded into it.
    CapturePipeline& m_capture;
    GainFilterStatus& m_selections;
    Clock& m_clock;
    Database* m_counterDb = nullptr;
    LoggedInUser m_user;
    bool m_newExam = false;
    Controls m_controls;
    std::array<bool, ReportPhrases::kCount> m_ticked{};
};

} // namespace quorvex
