#pragma once

#include "platform/messagesink.h"

class QWidget;

namespace quorvex {

// The system's plain message boxes and Yes/No questions, over the window toolkit.
class MessageBoxSink : public MessageSink
{
public:
    explicit MessageBoxSink(QWidget* parent = nullptr) : m_parent(parent) {}

    void setParent(QWidget* parent) { m_parent = parent; }
    void show(const QString& text) override;
    bool confirm(const QString& title, const QString& question) override;

private:
    QWidget* m_parent;
};

} // namespace quorvex
