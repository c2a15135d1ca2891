#pragma once

#include "platform/result.h"
#include "storage/storagefailure.h"

#include <QObject>
#include <QString>

namespace quorvex {

class ExamStore;
class FileChooser;
class MessageSink;
class OpenExam;
class PatientForm;
class SettingsFile;

// The exam file operations: the open exam written to a file the user chooses ("Salvar" of the
// engineering panel, "Exportar dados" of the patient registry), and a file the user chooses read
// into the open exam and filed into the database ("Abre arquivos salvos", "Importar dados").
// Whichever button starts them, the windows learn the outcome from the signals.
class ExamFileTransfer : public QObject
{
    Q_OBJECT

public:
    // The folder on the desktop where the dialogs of exam files open.
    static constexpr const char* kFolderName = "ORN";
    // The dialogs' captions.
    static constexpr const char* kOpenCaption = "Abre arquivos salvos";
    static constexpr const char* kSaveCaption = "Salvar";

    // `store` is null without a database: a file can then be read and shown, not filed.
    ExamFileTransfer(PatientForm& form, OpenExam& exam, ExamStore* store, FileChooser& files,
                     const SettingsFile& settings, MessageSink& messages, QObject* parent = nullptr);

    // The desktop's exam file folder when it exists, else none.
    static QString examFileFolder();
    // The folder a dialog opens in: always one that exists. The folder of the last exam file written
    // or read; else, to write, the reports folder, and to read, the desktop's exam file folder, then
    // the reports folder; else the nearest existing folder above the reports folder, or home.
    QString startFolder(bool toWrite) const;

    // Writes the open exam, with the patient window's fields, to a file the user chooses. Incomplete
    // patient data ask for nothing; a cancelled dialog writes nothing and says nothing. A name
    // without a folder goes into the folder the dialog showed. After a written file the exam counter
    // goes into the settings (a failure there is told).
    void writeOpenExam();
    // Reads a file the user chooses into the open exam and files it with its patient (found by
    // name, or created). A damaged file changes nothing of the open exam and is not filed.
    void readChosenFile();

Q_SIGNALS:
    // The name, age, weight or height is missing: nothing was asked or written.
    void patientDataIncomplete();
    // The file was written; `chosenPath` as the user chose it.
    void examFileWritten(const QString& chosenPath);
    // The file at `path` could not be written; nothing was.
    void examFileNotWritten(const QString& path, const Result<StorageFailure>& failure);
    // The exam of the file is open and shown in the window texts; the main window shows it.
    void examFileRead();
    void examFileNotRead(const QString& path, const Result<StorageFailure>& failure);
    // The exam read could not be filed (it stays open, and a save files it later).
    void examNotFiled(const Result<StorageFailure>& failure);

private:
    PatientForm& m_form;
    OpenExam& m_exam;
    ExamStore* m_store;
    FileChooser& m_files;
    const SettingsFile& m_settings;
    MessageSink& m_messages;
    // The folder of the last exam file written or read in this run.
    QString m_lastFolder;
};

} // namespace quorvex
