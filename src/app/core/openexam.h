#pragma once

#include "measurement/measurementset.h"
#include "measurement/measurementsteps.h"
#include "storage/examdata.h"

#include <QDate>
#include <QString>

namespace quorvex {

struct CollectionStamp;

// The exam that is open in the main window: its record, its measurement, the exam counter its
// number comes from, and the collection field that says it has a recording. One instance for the
// whole run.
class OpenExam
{
public:
    // The origin of an exam the patient registry opened to be created, changed or printed.
    static constexpr int kFromRegistry = 10;

    // today: the date decoded once at start; examCounter: the settings' running counter.
    OpenExam(QDate today, int examCounter);

    ExamData& data() { return m_data; }
    const ExamData& data() const { return m_data; }
    MeasurementSet& measurement() { return m_measurement; }
    const MeasurementSet& measurement() const { return m_measurement; }
    QDate today() const { return m_today; }

    // The running counter the exam numbers come from (settings key `Exames`).
    int examCounter() const { return m_examCounter; }
    // The exam number: the four-digit year followed by the counter in five digits ("%d%05d").
    static QString examNumber(int year, int counter);
    // A new exam: the counter grows by one, then the number is formed from it.
    void advanceExamNumber();
    // A new exam whose counter was given elsewhere (by a server that workstations share).
    void advanceExamNumber(int givenCounter);

    // The open exam may be edited and recorded.
    bool recordingAllowed() const { return m_data.ExamEditable && m_data.RecordingAllowed; }

    // How the exam came to be open: kFromRegistry when the patient registry opened it; 0, 1 or 2
    // for the other ways back to the registry.
    int origin() const { return m_origin; }
    void setOrigin(int origin) { m_origin = origin; }
    // Once the print panel closes, the patient data window opens again (true) or the patient
    // registry (false), for an exam the registry opened.
    bool returnToPatientData() const { return m_returnToPatientData; }
    void setReturnToPatientData(bool patientData) { m_returnToPatientData = patientData; }

    // The end of a recording: time, date, collector, gain and filter go into the record, and the
    // date into the collection field.
    void stampCollection(const CollectionStamp& stamp);
    // The main window's hidden collection field; a non-empty field is the sign that the exam has a
    // recording.
    const QString& collectionField() const { return m_collectionField; }
    void setCollectionField(const QString& text) { m_collectionField = text; }

    // The measured-values table (`TabelaValores`: the table window's amplitude and ST rows and its
    // ten values, which the exam file and the report take) takes the results of these groups from
    // the measurement, as they are shown in the main window.
    void showResults(ResultGroups groups);
    // A page of measurement mode started again: the interval page blanks the whole table (its ST
    // row too, while the main window keeps its ST texts), the ST page the ST row.
    void blankTableAfterRestart(MeasurementPage page);

    // Every result into the value table, as an exam file carries them (`showResults` of every
    // group); and back, cut to what the cells show.
    void takeMeasuredValues();
    void showMeasuredValues();

    // The exam was read from an exam file and is not in the database yet: a save files it with its
    // patient (as an import does) instead of storing it under the registry's current patient.
    bool isUnfiledFile() const { return m_unfiledFile; }
    void setUnfiledFile(bool unfiled) { m_unfiledFile = unfiled; }

private:
    ExamData m_data;
    MeasurementSet m_measurement;
    QDate m_today;
    int m_examCounter;
    QString m_collectionField;
    bool m_unfiledFile = false;
    int m_origin = 0;
    bool m_returnToPatientData = false;
};

} // namespace quorvex
