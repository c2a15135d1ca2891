#pragma once

#include "platform/messagesink.h"

#include <QString>

class QWidget;

namespace quorvex {

// The system's plain message boxes and Yes/No questions, over the window toolkit. Boxes without
// a title of their own carry the application's title.
class MessageBoxSink : public MessageSink
{
public:
    explicit MessageBoxSink(QString applicationTitle, QWidget* parent = nullptr)
        : m_title(std::move(applicationTitle)), m_parent(parent)
    {}

    void setParent(QWidget* parent) { m_parent = parent; }
    void show(const QString& text) override;
    void showError(const QString& text) override;
    bool confirm(const QString& title, const QString& question) override;

private:
    QString m_title;
    QWidget* m_parent;
};

} // namespace quorvex
