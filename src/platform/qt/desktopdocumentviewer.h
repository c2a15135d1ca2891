#pragma once

#include "platform/documentviewer.h"

namespace quorvex {

// The desktop's default application for the file's type.
class DesktopDocumentViewer : public DocumentViewer
{
public:
    bool open(const QString& path) override;
};

} // namespace quorvex
