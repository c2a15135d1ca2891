#pragma once

#include <QString>

namespace quorvex {

// Where the system's plain message boxes and questions go. The program shows them in message
// boxes; tests use a fake that records the texts and gives prepared answers.
class MessageSink
{
public:
    virtual ~MessageSink() = default;
    // An information or error box with the text.
    virtual void show(const QString& text) = 0;
    // The toolkit's error box, for a failure that no handler caught.
    virtual void showError(const QString& text) { show(text); }
    // A Yes/No question with a title; true for Yes.
    virtual bool confirm(const QString& title, const QString& question) = 0;
    // A notice that stands while an operation goes on (it waits for another workstation, say),
    // shown without asking for anything; a later notice replaces it and an empty text takes it
    // away. Nothing is shown unless the sink has a place for it.
    virtual void notice(const QString& text) { (void)text; }
};

} // namespace quorvex
