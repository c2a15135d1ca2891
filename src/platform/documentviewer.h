#pragma once

#include <QString>

namespace quorvex {

// Shows a finished document in the desktop's own viewer (the default PDF viewer for a report).
class DocumentViewer
{
public:
    virtual ~DocumentViewer() = default;
    // False when the desktop has no viewer for it or refused to start one.
    virtual bool open(const QString& path) = 0;
};

} // namespace quorvex
