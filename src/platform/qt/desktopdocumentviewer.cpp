#include "platform/qt/desktopdocumentviewer.h"

#include <QDesktopServices>
#include <QUrl>

namespace quorvex {

bool DesktopDocumentViewer::open(const QString& path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace quorvex
