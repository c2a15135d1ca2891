#include "app/core/examfiletransfer.h"

#include "app/core/openexam.h"
#include "app/core/patientform.h"
#include "app/settings/appsettings.h"
#include "platform/filechooser.h"
#include "platform/messagesink.h"
#include "storage/examfile.h"
#include "storage/examstore.h"
#include "storage/examwindowtexts.h"

#include <QDir>
#include <QStandardPaths>

namespace quorvex {

namespace {

std::vector<FileType> examFileTypes()
{
    return {FileType{QString::fromLatin1(kExamFileFilter), QStringLiteral(".crv")}};
}

} // namespace

ExamFileTransfer::ExamFileTransfer(PatientForm& form, OpenExam& exam, ExamStore* store, FileChooser& files,
                                   const SettingsFile& settings, MessageSink& messages, QObject* parent)
    : QObject(parent), m_form(form), m_exam(exam), m_store(store), m_files(files), m_settings(settings),
      m_messages(messages)
{}

QString ExamFileTransfer::examFileFolder()
{
    const QDir desktop(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    const QString folder = desktop.filePath(QString::fromLatin1(kFolderName));
    return QDir(folder).exists() ? folder : desktop.path();
}

void ExamFileTransfer::writeOpenExam()
{
    if (!m_form.patientDataComplete()) {
        Q_EMIT patientDataIncomplete();
        return;
    }
    const ExamWindowTexts& texts = m_form.texts();
    const QString suggested =
        QDir(examFileFolder())
            .filePath(defaultExamFileName(texts.Edit02, texts.Edit01) + QStringLiteral(".crv"));
    const std::optional<ChosenFile> chosen =
        m_files.chooseFileToSave(QString::fromLatin1(kSaveCaption), suggested, examFileTypes());
    if (!chosen || chosen->path.isEmpty())
        return;
    const Result<StorageFailure> written = saveExamFile(examFilePath(chosen->path), m_form.examFileBytes());
    if (!written) {
        Q_EMIT examFileNotWritten(written);
        return;
    }
    Q_EMIT examFileWritten(chosen->path);
    if (const std::vector<CutText> cut = m_form.windowTextsCut(); !cut.empty())
        m_messages.show(cutTextsNotice(cut));
    if (!m_settings.saveExamCounter(m_exam.examCounter()))
        m_messages.show(QStringLiteral("Não foi possível gravar as configurações em:\n") +
                        m_settings.locations().join(QLatin1Char('\n')));
}

void ExamFileTransfer::readChosenFile()
{
    const std::optional<ChosenFile> chosen =
        m_files.chooseFileToOpen(QString::fromLatin1(kOpenCaption), examFileFolder(), examFileTypes());
    if (!chosen || chosen->path.isEmpty())
        return;
    // The file's exam replaces the clinical data only once the whole file has been read.
    std::vector<CutText> cut;
    if (const Result<StorageFailure> read = m_form.readExamFile(chosen->path, &cut); !read) {
        Q_EMIT examFileNotRead(chosen->path, read);
        return;
    }
    m_exam.setUnfiledFile(true);
    Q_EMIT examFileRead();
    // What was kept of a text longer than its field is said before the exam is filed.
    if (!cut.empty())
        m_messages.show(cutTextsNotice(cut));
    // Filed at once, with its patient when the patient is new.
    if (!m_store) {
        Q_EMIT examNotFiled(StorageFailure::NoConnection);
        return;
    }
    const FilingResult filed = m_store->importExam();
    if (!filed)
        Q_EMIT examNotFiled(filed.status());
    else if (filed.value() == ExamFiling::Stored)
        m_exam.setUnfiledFile(false);
}

} // namespace quorvex
