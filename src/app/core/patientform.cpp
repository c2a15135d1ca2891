#include "app/core/patientform.h"

#include "acquisition/capturepipeline.h"
#include "acquisition/gainfilterstatus.h"
#include "app/core/openexam.h"
#include "measurement/computations.h"
#include "platform/clock.h"
#include "storage/clinicalvalues.h"
#include "storage/examcounter.h"
#include "storage/examfield.h"
#include "storage/examfile.h"
#include "storage/examwindowtexts.h"

namespace quorvex {

namespace {

using Texts = ExamWindowTexts;

constexpr std::array<PatientForm::NumberField, 10> kNumberControls = {{
    {"Edit03", &Texts::Edit03, false}, // age: the key filter only
    {"Edit04", &Texts::Edit04, true},
    {"Edit05", &Texts::Edit05, true},
    {"Edit06", &Texts::Edit06, true},
    {"Edit07", &Texts::Edit07, true},
    {"Edit09", &Texts::Edit09, true},
    {"Edit10", &Texts::Edit10, true},
    {"Edit11", &Texts::Edit11, true},
    {"Edit12", &Texts::Edit12, true},
    {"Edit18", &Texts::Edit18, true},
}};

// The age and the measures: not given (empty, never "0") in a new or reset exam, and the window
// texts that show them.
constexpr std::array<ExamFieldId, 11> kNumberFields = {
    ExamFieldId::Idade,     ExamFieldId::Peso,       ExamFieldId::Altura, ExamFieldId::IMC,
    ExamFieldId::Sistolica, ExamFieldId::Diastolica, ExamFieldId::CT,     ExamFieldId::CHDL,
    ExamFieldId::CLDL,      ExamFieldId::Trig,       ExamFieldId::Glic,
};
// The other fields that are empty in a reset exam.
constexpr std::array<ExamFieldId, 8> kEmptiedFields = {
    ExamFieldId::UnidadeIdade, ExamFieldId::MedSol,       ExamFieldId::CRMSol, ExamFieldId::MedLaudo,
    ExamFieldId::CRMLaudo,     ExamFieldId::Medicamentos, ExamFieldId::Laudo,  ExamFieldId::Dados,
};
// The window texts that are empty in a new exam.
constexpr std::array<QString Texts::*, 6> kEmptiedTexts = {
    &Texts::txtMedico, &Texts::txtCRMSolicit, &Texts::Edit17,
    &Texts::Memo1,     &Texts::Memo2,         &Texts::sComboBox1,
};

void applyWindowFields(ExamData& d, const ExamWindowTexts& texts)
{
    for (const ExamField& f : ExamField::all()) {
        if (!f.controlText)
            continue;
        const QString& shown = texts.*f.controlText;
        f.setText(d, f.id == ExamFieldId::Nascimento ? shown.trimmed() : shown);
    }
}

} // namespace

std::span<const PatientForm::NumberField> PatientForm::numberFields()
{
    return kNumberControls;
}

const PatientForm::NumberField* PatientForm::numberField(const QString& control)
{
    for (const NumberField& f : kNumberControls) {
        if (control == QLatin1String(f.control))
            return &f;
    }
    return nullptr;
}

PatientForm::PatientForm(OpenExam& exam, ExamWindowTexts& texts, CapturePipeline& capture,
                         GainFilterStatus& selections, Clock& clock)
    : m_exam(exam), m_texts(texts), m_capture(capture), m_selections(selections), m_clock(clock)
{}

Result<StorageFailure> PatientForm::startNewExam()
{
    ExamData& d = m_exam.data();
    // 1. The counter: the server's when workstations share it, else the settings' own.
    d.ExamEditable = true;
    Result<StorageFailure> counted;
    if (m_counterDb && ExamCounter::givenBy(*m_counterDb)) {
        const ResultOf<int, StorageFailure> given = ExamCounter::next(*m_counterDb, m_exam.examCounter());
        if (given)
            m_exam.advanceExamNumber(given.value());
        else
            counted = given.status();
    }
    if (!m_counterDb || !ExamCounter::givenBy(*m_counterDb) || !counted)
        m_exam.advanceExamNumber();
    // 2.
    setClinicalEditing(true);
    resetExamData();
    // 3. The window.
    m_texts.Edit02.clear();
    for (const ExamFieldId id : kNumberFields)
        (m_texts.*ExamField::of(id).controlText).clear();
    for (QString Texts::*t : kEmptiedTexts)
        (m_texts.*t).clear();
    d.NomeColeta.clear();
    // 4. The measured-value displays.
    clearResults(m_exam.measurement());
    // 5. The number formed above, shown.
    m_texts.Edit02 = d.Exame;
    // 6. The capture store, gain and filter.
    m_capture.resetForNewExam();
    m_selections.resetSelections();
    Q_EMIT textsChanged();
    Q_EMIT newExamStarted();
    return counted;
}

void PatientForm::resetExamData()
{
    ExamData& d = m_exam.data();
    for (const ExamFieldId id : kNumberFields)
        ExamField::of(id).setText(d, QString());
    for (const ExamFieldId id : kEmptiedFields)
        ExamField::of(id).setText(d, QString());
    for (auto& row : d.TabelaValores) {
        for (auto& cell : row)
            cell.clear();
    }
    m_exam.measurement().points.clear();
    Q_EMIT examDataReset();
}

void PatientForm::setClinicalEditing(bool on)
{
    m_controls.clinicalFields = on;
    Q_EMIT controlsChanged();
    Q_EMIT clinicalEditingChanged(on);
}

ReportAccess PatientForm::activate()
{
    ExamData& d = m_exam.data();
    ReportAccessCase c;
    c.viewOnly = d.ViewOnly;
    c.newExam = m_newExam;
    c.profileLevel = m_user.profileLevel;
    c.userName = m_user.name;
    c.userCrm = m_user.crm;
    c.reportText = m_texts.Memo2;
    c.reportingPhysician = m_texts.txtMedLaudo;
    const ReportAccess a = reportAccess(c);
    m_controls.clearButton = a.clearButton;
    m_controls.phrases = a.phrases;
    m_controls.requesting = a.requesting;
    m_controls.reporting = a.reporting;
    m_controls.saveButton = a.saveButton;
    d.ExamEditable = a.examEditable;
    // Before the clinical fields, so that "Registra ECG" follows what is allowed now.
    d.RecordingAllowed = a.recordingAllowed;
    if (a.sign) {
        m_texts.txtMedLaudo = m_user.name;
        m_texts.txtCRM = m_user.crm;
        Q_EMIT textsChanged();
    }
    setClinicalEditing(a.clinicalEditing);
    return a;
}

void PatientForm::windowTextsReplaced()
{
    if (m_texts.uncheckReportPhrases) {
        m_texts.uncheckReportPhrases = false;
        // An exam opened for viewing shows the phrases its report was written with; one opened for
        // changing starts unticked, so that ticking adds to the stored report.
        if (m_exam.data().ViewOnly)
            m_ticked = ReportPhrases::tickedIn(m_texts.Memo2);
        else
            m_ticked = {};
    }
    Q_EMIT textsChanged();
}

void PatientForm::showExamData()
{
    const ExamData& d = m_exam.data();
    for (const ExamField& f : ExamField::all()) {
        if (f.controlText)
            m_texts.*f.controlText = f.text(d);
    }
    m_ticked = {};
    Q_EMIT textsChanged();
}

void PatientForm::takeWindowFields()
{
    applyWindowFields(m_exam.data(), m_texts);
}

Result<StorageFailure> PatientForm::readExamFile(const QString& path, std::vector<CutText>* cut)
{
    domain::Recording recording;
    const ResultOf<int, StorageFailure> read =
        quorvex::readExamFile(path, m_exam.data(), m_exam.measurement().points, recording, cut);
    if (!read)
        return read.status();
    m_capture.clearSamples();
    // The clinical data, values and points all came from the file; what else a reset clears
    // follows, then the file's measured values are shown.
    clearResults(m_exam.measurement());
    Q_EMIT examDataReset();
    m_exam.showMeasuredValues();
    m_capture.loadRecording(recording);
    const ExamData& d = m_exam.data();
    m_texts.patientMenuCaption =
        QString::fromLatin1(kPatientMenu) + (isPatientDataComplete(d.Nome, d.Idade)
                                                 ? d.Nome.text()
                                                 : QStringLiteral("Dados do paciente incompleto ."));
    showExamData();
    return {};
}

std::vector<CutText> PatientForm::windowTextsCut() const
{
    std::vector<CutText> cut;
    for (const ExamField& f : ExamField::all()) {
        if (!f.controlText || !f.setText)
            continue;
        const QString& shown = m_texts.*f.controlText;
        const qsizetype length = f.id == ExamFieldId::Nascimento ? shown.trimmed().size() : shown.size();
        if (length > f.capacity)
            cut.push_back({QString::fromLatin1(f.name), int(length), f.capacity});
    }
    return cut;
}

QByteArray PatientForm::examFileBytes()
{
    m_exam.takeMeasuredValues();
    ExamData written = m_exam.data();
    applyWindowFields(written, m_texts);
    return buildExamFile(written, m_exam.measurement().points, m_capture.recording());
}

bool PatientForm::patientDataComplete() const
{
    return isPatientDataComplete(m_texts.Edit01, m_texts.Edit03);
}

void PatientForm::tickPhrase(int phrase, bool ticked)
{
    const QStringList& phrases = ReportPhrases::all();
    if (phrase < 0 || phrase >= phrases.size() || phrase >= ReportPhrases::kCount)
        return;
    m_ticked[std::size_t(phrase)] = ticked;
    m_texts.Memo2 = ticked ? ReportPhrases::afterTicking(m_texts.Memo2, phrases[phrase])
                           : ReportPhrases::rebuilt(m_ticked);
    Q_EMIT reportChanged();
}

void PatientForm::clearReport()
{
    m_texts.Memo2.clear();
    m_ticked = {};
    Q_EMIT reportChanged();
}

void PatientForm::untickPhrases()
{
    m_ticked = {};
    Q_EMIT reportChanged();
}

void PatientForm::numberFieldLeft(const NumberField& field)
{
    if (!field.alignedWhenLeft)
        return;
    QString& text = m_texts.*field.text;
    // An empty field stays empty, and so does a zero, which is no measure; a text that is no number
    // stays as it is.
    if (const std::optional<QString> aligned = alignedNumberText(text))
        text = measureText(*aligned);
    // The body-mass index follows the weight and the height, and is empty without either.
    if (field.text == &Texts::Edit06 || field.text == &Texts::Edit07)
        m_texts.Edit19 = bodyMassIndexText(m_texts.Edit06, m_texts.Edit07);
    Q_EMIT textsChanged();
}

void PatientForm::computeAgeFromBirthDate()
{
    const PatientAge age = ageFromBirthDate(dateFromShortText(m_texts.dtEdit), m_clock.now().date());
    m_texts.Edit03 = QString::number(age.value);
    m_texts.sComboBox1 = age.unit;
    Q_EMIT textsChanged();
}

bool PatientForm::datesCorrect() const
{
    const QDate today = m_clock.now().date();
    const ExamData& d = m_exam.data();
    return !isDateAfter(d.DataColeta, today) && !isDateAfter(d.DataLaudo, today);
}

std::optional<FilingResult> PatientForm::saveFromPatientWindow(ExamStore* store)
{
    m_exam.data().SaveAborted = false;
    if (!datesCorrect())
        return std::nullopt;
    return save(store);
}

FilingResult PatientForm::saveFromMainWindow(ExamStore* store)
{
    return save(store);
}

FilingResult PatientForm::save(ExamStore* store)
{
    ExamData& d = m_exam.data();
    d.SaveAborted = false;
    takeWindowFields();
    m_texts.patientMenuCaption = QString::fromLatin1(kPatientMenu);
    if (!store) {
        d.SaveAborted = true;
        return StorageFailure::NoConnection;
    }
    // An exam read from a file is filed with its own patient, who is found or created.
    const bool fromFile = m_exam.isUnfiledFile();
    const FilingResult filed = fromFile ? store->importExam() : store->saveExamRecord();
    if (!filed)
        d.SaveAborted = true;
    else if (fromFile && filed.value() == ExamFiling::Stored)
        m_exam.setUnfiledFile(false);
    return filed;
}

void PatientForm::leaveForRegistry()
{
    m_exam.setReturnToPatientData(false);
    m_exam.setOrigin(2);
}

void PatientForm::leaveForMainWindow()
{
    m_exam.setOrigin(2);
}

} // namespace quorvex
