#pragma once

#include <QString>

namespace quorvex {

// The open and save dialogs in which the user chooses a file. The program shows the desktop's
// dialogs; tests use a fake that answers with prepared paths.
class FileChooser
{
public:
    virtual ~FileChooser() = default;
    // The open dialog in `folder` with `filter` ("ECG+dados(*.crv)"); empty when cancelled.
    virtual QString openFileName(const QString& folder, const QString& filter) = 0;
    // The save dialog offering `suggestedPath`; empty when cancelled. The dialog itself asks before
    // an existing file is replaced.
    virtual QString saveFileName(const QString& suggestedPath, const QString& filter) = 0;
};

} // namespace quorvex
