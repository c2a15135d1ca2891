#pragma once

#include "storage/datatable.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace quorvex {

class DataModule;
class LeadSamples;
class MessageSink;
struct ExamData;
struct ExamWindowTexts;
struct MeasurementSet;

// Moves the open exam between memory and the database: stores it as one row of "Paciente",
// restores a stored row, stores the report alone, files an exam read from an exam file, finds
// patients and exams and writes patient rows. Every save is one transaction: when any part of
// it fails the stored row stays as it was and the user is told.
class ExamStore
{
public:
    ExamStore(DataModule& data, ExamData& exam, MeasurementSet& measurement, LeadSamples& samples,
              ExamWindowTexts& texts, MessageSink& messages);

    // The clock for today's date and the current time (tests fix it).
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    // Runs after a restore has rebuilt the recording: the measurement step, the amplitude table
    // and the review are set up there from the restored points and samples.
    void setAfterRestore(std::function<void()> callback) { m_afterRestore = std::move(callback); }

    // "Grava": the open exam as a new row of the current patient, or over the row of the same
    // exam number after the user agrees.
    void saveExamRecord();
    // "ECG -> Image": the history ring as the picture, into "Curva" of the row being edited.
    bool curveToImage();
    // "Restaura  Curva": the current exam row into the open exam and the windows.
    void restoreExamRecord();
    // "Verifica BD": files an exam read from an exam file, creating its patient when needed.
    void importExam();
    // "Grava Laudo": only the report fields of the current exam row.
    void saveReport();
    // The idPaciente of the patient named exactly ExamData.Nome (now current), else -1.
    int findPatientByName();
    // The exam number of the current patient's exam `number` (now current), else -1.
    int findExamByNumber(const QString& number);
    // The current patient row into the open exam and the windows.
    void loadPatient();
    // The registration window into a new or the current patient row.
    bool insertPatient();
    bool updatePatient();

    // The patient window shows the open exam's fields (after an exam file was read).
    void showExamData();

private:
    bool writePatient(bool insert);
    // Opens the table and locates the value; a failure closes the table, says `failure` and marks
    // the lookup as failed.
    DataTable::Lookup locateOrReport(DataTable& table, const QString& field, const QString& value,
                                     const QString& failure);
    QDateTime now() const;

    DataModule& m_data;
    ExamData& m_exam;
    MeasurementSet& m_measurement;
    LeadSamples& m_samples;
    ExamWindowTexts& m_texts;
    MessageSink& m_messages;
    std::function<QDateTime()> m_clock;
    std::function<void()> m_afterRestore;
    // Set when a search failed in the database (the user was told).
    bool m_lookupFailed = false;
};

} // namespace quorvex
