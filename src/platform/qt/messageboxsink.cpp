#include "platform/qt/messageboxsink.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace quorvex {

MessageBoxSink::MessageBoxSink(QString applicationTitle, QWidget* parent)
    : m_title(std::move(applicationTitle)), m_parent(parent)
{}

MessageBoxSink::~MessageBoxSink()
{
    delete m_notice.data();
}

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

void MessageBoxSink::notice(const QString& text)
{
    if (text.isEmpty()) {
        delete m_notice.data();
        return;
    }
    if (!m_notice) {
        m_notice = new QMessageBox(QMessageBox::Information, m_title, text, QMessageBox::NoButton, m_parent);
        m_notice->setWindowModality(Qt::NonModal);
    }
    m_notice->setText(text);
    m_notice->show();
    // Painted now; clicks and keys wait until the operation is over.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace quorvex
