#pragma once

#include "platform/filechooser.h"

#include <QStringList>

namespace quorvex {

// Answers the dialogs with the prepared paths (empty: cancelled) and records what they offered.
class FakeFileChooser : public FileChooser
{
public:
    QString openFileName(const QString& folder, const QString& filter) override
    {
        offeredFolders.append(folder);
        filters.append(filter);
        return openAnswer;
    }
    QString saveFileName(const QString& suggestedPath, const QString& filter) override
    {
        suggestedPaths.append(suggestedPath);
        filters.append(filter);
        return saveAnswer;
    }

    QString openAnswer;
    QString saveAnswer;
    QStringList offeredFolders;
    QStringList suggestedPaths;
    QStringList filters;
};

} // namespace quorvex
