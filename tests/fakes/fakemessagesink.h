#pragma once

#include "platform/messagesink.h"

#include <QStringList>

#include <deque>
#include <functional>

namespace quorvex {

// Records every text and answers questions from a queue (Yes when the queue is empty, unless
// defaultAnswer says otherwise).
class FakeMessageSink : public MessageSink
{
public:
    void show(const QString& text) override { shown.append(text); }
    bool confirm(const QString& title, const QString& question) override
    {
        questions.append(title + QStringLiteral(": ") + question);
        // What happens elsewhere while the user reads the question.
        if (whileAsking)
            whileAsking();
        if (answers.empty())
            return defaultAnswer;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }

    QStringList shown;
    QStringList questions;
    std::deque<bool> answers;
    bool defaultAnswer = true;
    std::function<void()> whileAsking;
};

} // namespace quorvex
