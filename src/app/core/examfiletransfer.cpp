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
#include <QFileInfo>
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
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (desktop.isEmpty())
        return {};
    const QString folder = QDir(desktop).filePath(QString::fromLatin1(kFolderName));
    return QFileInfo(folder).isDir() ? folder : QString();
}

QString ExamFileTransfer::startFolder(bool toWrite) const
{
    const auto exists = [](const QString& folder) { return !folder.isEmpty() && QFileInfo(folder).isDir(); };
    const QString reports = reportsFolder(m_settings.load());
    QStringList candidates{m_lastFolder};
    if (!toWrite)
        candidates << examFileFolder();
    candidates << reports;
    for (const QString& folder : candidates) {
        if (exists(folder))
            return QDir(folder).absolutePath();
    }
    // The reports folder is made by the first report; until then the folder it will be made in.
    for (QString above = QFileInfo(reports).absolutePath(); above != QDir::rootPath();
         above = QFileInfo(above).absolutePath()) {
        if (exists(above))
            return above;
    }
    return QDir::homePath();
}

void ExamFileTransfer::writeOpenExam()
{
    if (!m_form.patientDataComplete()) {
        Q_EMIT patientDataIncomplete();
        return;
    }
    const ExamWindowTexts& texts = m_form.texts();
    const QDir folder(startFolder(true));
    const QString suggested =
        folder.filePath(defaultExamFileName(texts.Edit02, texts.Edit01) + QStringLiteral(".crv"));
    const std::optional<ChosenFile> chosen =
        m_files.chooseFileToSave(QString::fromLatin1(kSaveCaption), suggested, examFileTypes());
    if (!chosen || chosen->path.isEmpty())
        return;
    // A bare name goes where the dialog showed, not into the program's working folder.
    const QString chosenPath = folder.absoluteFilePath(chosen->path);
    const QString path = examFilePath(chosenPath);
    const Result<StorageFailure> written = saveExamFile(path, m_form.examFileBytes());
    if (!written) {
        Q_EMIT examFileNotWritten(path, written);
        return;
    }
    m_lastFolder = QFileInfo(path).absolutePath();
    Q_EMIT examFileWritten(chosenPath);
    if (const std::vector<CutText> cut = m_form.windowTextsCut(); !cut.empty())
        m_messages.show(cutTextsNotice(cut));
    if (!m_settings.saveExamCounter(m_exam.examCounter()))
        m_messages.show(QStringLiteral("Não foi possível gravar as configurações em:\n") +
                        m_settings.locations().join(QLatin1Char('\n')));
}

void ExamFileTransfer::readChosenFile()
{
    const QDir folder(startFolder(false));
    const std::optional<ChosenFile> chosen =
        m_files.chooseFileToOpen(QString::fromLatin1(kOpenCaption), folder.path(), examFileTypes());
    if (!chosen || chosen->path.isEmpty())
        return;
    const QString path = folder.absoluteFilePath(chosen->path);
    // The file's exam replaces the clinical data only once the whole file has been read.
    std::vector<CutText> cut;
    if (const Result<StorageFailure> read = m_form.readExamFile(path, &cut); !read) {
        Q_EMIT examFileNotRead(path, read);
        return;
    }
    m_lastFolder = QFileInfo(path).absolutePath();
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
