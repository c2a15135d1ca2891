#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace quorvex {

// One kind of file a dialog offers: what the user reads ("EDF+ (*.edf)") and the file name's
// ending (".edf").
struct FileType
{
    QString title;
    QString suffix;
};

// The file the user chose, and which of the offered types was selected.
struct ChosenFile
{
    QString path;
    int type = 0;
};

// The desktop's file dialogs. The program shows the toolkit's dialog; tests use a fake that
// records what was offered and gives a prepared answer.
class FileChooser
{
public:
    virtual ~FileChooser() = default;
    // The save dialog with its caption, the path it suggests (folder and name) and the types to
    // choose from, the first selected; nothing when the user cancels.
    virtual std::optional<ChosenFile> chooseFileToSave(const QString& caption, const QString& suggestedPath,
                                                       const std::vector<FileType>& types) = 0;
    // The open dialog with its caption, the folder it opens in and the types to choose from, the
    // first selected; nothing when the user cancels. Only an existing file can be chosen.
    virtual std::optional<ChosenFile> chooseFileToOpen(const QString& caption, const QString& folder,
                                                       const std::vector<FileType>& types) = 0;
};

} // namespace quorvex
