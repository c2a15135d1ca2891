#pragma once

#include "platform/filechooser.h"

#include <QStringList>

#include <deque>

namespace quorvex {

// Records what each save dialog offered and answers from a queue (cancel when it is empty).
class FakeFileChooser : public FileChooser
{
public:
    struct Offer
    {
        QString caption;
        QString suggestedPath;
        std::vector<FileType> types;
    };

    std::optional<ChosenFile> chooseFileToSave(const QString& caption, const QString& suggestedPath,
                                               const std::vector<FileType>& types) override
    {
        offers.push_back({caption, suggestedPath, types});
        if (answers.empty())
            return std::nullopt;
        const std::optional<ChosenFile> a = answers.front();
        answers.pop_front();
        return a;
    }

    std::vector<Offer> offers;
    std::deque<std::optional<ChosenFile>> answers;
};

} // namespace quorvex
