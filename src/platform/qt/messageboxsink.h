#pragma once

#include "platform/messagesink.h"

#include <QMessageBox>
#include <QPointer>
#include <QString>

class QWidget;

namespace quorvex {

// The system's plain message boxes and Yes/No questions, over the window toolkit. Boxes without
// a title of their own carry the application's title.
class MessageBoxSink : public MessageSink
{
public:
    explicit MessageBoxSink(QString applicationTitle, QWidget* parent = nullptr);
    ~MessageBoxSink() override;

    void setParent(QWidget* parent) { m_parent = parent; }
    void show(const QString& text) override;
    void showError(const QString& text) override;
    bool confirm(const QString& title, const QString& question) override;
    // A box without buttons, painted at once: the operation that shows it goes on without
    // returning to the event loop.
    void notice(const QString& text) override;

private:
    QString m_title;
    QWidget* m_parent;
    // Owned here; the parent window may take it with it first.
    QPointer<QMessageBox> m_notice;
};

} // namespace quorvex
