#pragma once

#include "domain/exam.h"
#include "domain/recording.h"
#include "measurement/pointtable.h"
#include "storage/examdata.h"
#include "storage/storagefailure.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace quorvex {

class LeadSamples;

// The exam file (".crv"): two checksum lines, a text header with the exam's fields, value cells,
// section texts and the point block, then the raw device bytes of the recording.

// Filter of the open and save dialogs.
inline constexpr const char* kExamFileFilter = "ECG+dados(*.crv)";

// Texts of the save-confirmation window.
inline constexpr const char* kIncompletePatientTitle = "Dados do paciente incompleto";
inline constexpr const char* kIncompletePatientHint = "Digite dados do paciente para salvar";
inline constexpr const char* kExamFileSaved = "Gravação dos dados com sucesso";

// A file larger than this cannot be an exam file (the header holds bounded texts and the
// recording at most 40000 bytes); it is refused before it is read into memory.
inline constexpr qint64 kMaxExamFileSize = 16 * 1024 * 1024;

// The 27 text fields of the header in file order, under their field names, as the exam holds them.
struct ExamFileField
{
    const char* name;
    QString text;
};
std::vector<ExamFileField> examFileTextFields(const domain::Exam& exam);
// The same for the open exam's record.
std::vector<ExamFileField> examFileTextFields(const ExamData& exam);

// A text of the file longer than its field: the field's name (as the field table names it, or
// "TabelaValores" for a value cell), the length it had, and the capacity, the length kept.
struct CutText
{
    QString field;
    int length = 0;
    int kept = 0;
};
// What the user is told about texts cut to their fields: "Texto maior que o campo, ...".
QString cutTextsNotice(const std::vector<CutText>& cut);

// The recording the capture store holds as the exam file and the database picture store it: the
// history from its oldest byte up to and including the write position, oldest first.
domain::Recording recordingOf(const LeadSamples& samples);

// What an exam file carries as domain values: the exam (its fields, measured values and marked
// points), the recording (the file's ECG section, at most 40000 bytes, of which a replay decodes at
// most 39999), the length of that section and the texts cut to their fields.
struct ExamFileContents
{
    domain::Exam exam;
    domain::Recording recording;
    int ecgLength = 0;
    std::vector<CutText> cut;
};

// Builds the whole file in memory from the exam and its recording. Each text is cut to its field
// and trimmed (except the four date and time fields), a ";" inside a field or value cell becomes ","
// and a "[" / "]" inside a section text becomes "(" / ")", so that no text can move the tokens
// behind it; an empty text is written as "(null)".
QByteArray buildExamFile(const domain::Exam& exam, const domain::Recording& recording);

// Reads a whole file's bytes. Only when both checksums match and the layout is sound are the exam
// and its recording given; otherwise the result says why. Whoever holds the capture store loads
// the recording into it after clearing its lead arrays. A text longer than its field is cut to the
// field and listed in `cut`, except a text that tells whose exam it is (the name, CPF, date of
// birth, exam number): such a file is refused (TextTooLong). A file without the body-mass index
// has it from the weight and height it holds.
ResultOf<ExamFileContents, StorageFailure> readExamFile(const QByteArray& bytes);
// The same from a path: a file that cannot be opened, or longer than any exam file, is refused.
ResultOf<ExamFileContents, StorageFailure> readExamFile(const QString& path);

// The same file and reader for the open exam's record and its point table, for the code that holds
// them. The file of a record is byte for byte the file of the exam it converts to.
QByteArray buildExamFile(const ExamData& exam, const PointTable& points, const domain::Recording& recording);
// The same with the recording the capture store holds.
QByteArray buildExamFile(const ExamData& exam, const PointTable& points, const LeadSamples& samples);
// Reads into the record, the point table and the recording only when the file is read; the record
// keeps its patient and flags, and its collection stamp is the file's collection time. Done, with
// the length of the file's ECG section.
ResultOf<int, StorageFailure> readExamFile(const QByteArray& bytes, ExamData& exam, PointTable& points,
                                           domain::Recording& recording, std::vector<CutText>* cut = nullptr);
// The same from a path.
ResultOf<int, StorageFailure> readExamFile(const QString& path, ExamData& exam, PointTable& points,
                                           domain::Recording& recording, std::vector<CutText>* cut = nullptr);

// Writes the file's bytes so that a failure leaves any earlier file of that name whole, with the
// system's reason (no space left, permission denied...). The file is readable by its owner alone.
Result<StorageFailure> saveExamFile(const QString& path, const QByteArray& bytes);

// A file is written only for a patient name of at least 4 characters and a given age (the texts as
// typed). The weight and height may be missing: a measure not taken is left empty, and such an exam
// travels as one whose measures were "0" did.
bool isPatientDataComplete(const QString& name, const QString& age);
// The name offered by the save dialog: exam number followed directly by the patient name, made
// safe to use as a file name (it cannot leave the folder it is saved in).
QString defaultExamFileName(const QString& examNumber, const QString& patientName);
// The path written for the path chosen: the file name is cut at its first "." and ".crv" is
// appended; the folders stay as chosen.
QString examFilePath(const QString& chosenPath);

// Leading and trailing characters up to the blank (controls and blanks) removed.
QString trimmedText(const QString& text);

} // namespace quorvex
