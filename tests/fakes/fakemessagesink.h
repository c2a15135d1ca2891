#pragma once

#include "platform/messagesink.h"

#include <QStringList>

#include <deque>
#include <functional>

namespace quorvex {

// Records every text and notice and answers questions from a queue (Yes when the queue is empty, unless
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

    void notice(const QString& text) override { notices.append(text); }

    QStringList shown;
    QStringList questions;
    // Notices in order, an empty one where a notice was taken away.
    QStringList notices;
    std::deque<bool> answers;
    bool defaultAnswer = true;
    std::function<void()> whileAsking;
};

} // namespace quorvex
