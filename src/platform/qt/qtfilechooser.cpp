#include "platform/qt/qtfilechooser.h"

#include <QFileDialog>

namespace quorvex {

QString QtFileChooser::openFileName(const QString& folder, const QString& filter)
{
    return QFileDialog::getOpenFileName(m_parent, QString(), folder, filter);
}

QString QtFileChooser::saveFileName(const QString& suggestedPath, const QString& filter)
{
    return QFileDialog::getSaveFileName(m_parent, QString(), suggestedPath, filter);
}

} // namespace quorvex
