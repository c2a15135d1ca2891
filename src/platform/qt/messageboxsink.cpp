#include "platform/qt/messageboxsink.h"

#include <QMessageBox>

namespace quorvex {

void MessageBoxSink::show(const QString& text)
{
    QMessageBox::information(m_parent, m_title, text);
}

void MessageBoxSink::showError(const QString& text)
{
    QMessageBox::critical(m_parent, m_title, text);
}

bool MessageBoxSink::confirm(const QString& title, const QString& question)
{
    return QMessageBox::question(m_parent, title, question, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

} // namespace quorvex
