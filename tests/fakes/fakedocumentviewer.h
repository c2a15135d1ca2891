#pragma once

#include "platform/documentviewer.h"

#include <QStringList>

namespace quorvex {

// Records the documents it is asked to show.
class FakeDocumentViewer : public DocumentViewer
{
public:
    bool open(const QString& path) override
    {
        opened.append(path);
        return answer;
    }

    QStringList opened;
    bool answer = true;
};

} // namespace quorvex
