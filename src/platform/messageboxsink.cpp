#include "platform/messageboxsink.h"

#include <QApplication>
#include <QMessageBox>

namespace quorvex {

void MessageBoxSink::show(const QString& text)
{
    QMessageBox::information(m_parent, QApplication::applicationName(), text);
}

bool MessageBoxSink::confirm(const QString& title, const QString& question)
{
    return QMessageBox::question(m_parent, title, question, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

} // namespace quorvex
