#pragma once

#include "platform/filechooser.h"

#include <QStringList>

#include <deque>

namespace quorvex {

// Records what each dialog offered and answers from one queue, in the order the dialogs open
// (cancel when it is empty).
class FakeFileChooser : public FileChooser
{
public:
    struct Offer
    {
        QString caption;
        QString suggestedPath; // the folder, for an open dialog
        std::vector<FileType> types;
        bool open = false;
    };

    std::optional<ChosenFile> chooseFileToSave(const QString& caption, const QString& suggestedPath,
                                               const std::vector<FileType>& types) override
    {
        offers.push_back({caption, suggestedPath, types});
        return next();
    }
    std::optional<ChosenFile> chooseFileToOpen(const QString& caption, const QString& folder,
                                               const std::vector<FileType>& types) override
    {
        offers.push_back({caption, folder, types, true});
        return next();
    }
    // Answers the next dialog with `path`.
    void answer(const QString& path) { answers.push_back(ChosenFile{path}); }

    std::vector<Offer> offers;
    std::deque<std::optional<ChosenFile>> answers;

private:
    std::optional<ChosenFile> next()
    {
        if (answers.empty())
            return std::nullopt;
        const std::optional<ChosenFile> a = answers.front();
        answers.pop_front();
        return a;
    }
};

} // namespace quorvex
