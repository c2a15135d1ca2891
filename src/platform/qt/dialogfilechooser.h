#pragma once

#include "platform/filechooser.h"

class QWidget;

namespace quorvex {

// The toolkit's file dialogs, over the given window. The save dialog asks before it replaces a
// file, and gives a name typed without an ending the ending of the selected type.
class DialogFileChooser : public FileChooser
{
public:
    explicit DialogFileChooser(QWidget* parent = nullptr) : m_parent(parent) {}

    std::optional<ChosenFile> chooseFileToSave(const QString& caption, const QString& suggestedPath,
                                               const std::vector<FileType>& types) override;
    std::optional<ChosenFile> chooseFileToOpen(const QString& caption, const QString& folder,
                                               const std::vector<FileType>& types) override;

private:
    QWidget* m_parent;
};

} // namespace quorvex
