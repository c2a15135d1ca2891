#include "platform/qt/dialogfilechooser.h"

#include <QFileDialog>
#include <QFileInfo>

namespace quorvex {

namespace {

QString bareSuffix(const FileType& type)
{
    return type.suffix.startsWith(QLatin1Char('.')) ? type.suffix.mid(1) : type.suffix;
}

QStringList titlesOf(const std::vector<FileType>& types)
{
    QStringList titles;
    for (const FileType& t : types)
        titles.append(t.title);
    return titles;
}

} // namespace

std::optional<ChosenFile> DialogFileChooser::chooseFileToSave(const QString& caption,
                                                              const QString& suggestedPath,
                                                              const std::vector<FileType>& types)
{
    QFileDialog dialog(m_parent, caption);
    dialog.setObjectName(QStringLiteral("SaveDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    const QStringList titles = titlesOf(types);
    dialog.setNameFilters(titles);
    if (!types.empty()) {
        dialog.selectNameFilter(titles.front());
        dialog.setDefaultSuffix(bareSuffix(types.front()));
    }
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog, &titles, &types](const QString& f) {
                         const qsizetype i = titles.indexOf(f);
                         if (i >= 0)
                             dialog.setDefaultSuffix(bareSuffix(types[std::size_t(i)]));
                     });
    // The folder shown is the suggested one, and a name typed without a folder is taken in it.
    const QFileInfo suggested(suggestedPath);
    dialog.setDirectory(suggested.absolutePath());
    dialog.selectFile(suggested.fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return ChosenFile{dialog.directory().absoluteFilePath(dialog.selectedFiles().front()),
                      int(std::max<qsizetype>(0, titles.indexOf(dialog.selectedNameFilter())))};
}

std::optional<ChosenFile> DialogFileChooser::chooseFileToOpen(const QString& caption, const QString& folder,
                                                              const std::vector<FileType>& types)
{
    QFileDialog dialog(m_parent, caption, folder);
    dialog.setObjectName(QStringLiteral("OpenDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    const QStringList titles = titlesOf(types);
    dialog.setNameFilters(titles);
    if (!titles.isEmpty())
        dialog.selectNameFilter(titles.front());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return ChosenFile{dialog.selectedFiles().front(),
                      int(std::max<qsizetype>(0, titles.indexOf(dialog.selectedNameFilter())))};
}

} // namespace quorvex
