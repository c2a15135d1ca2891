#pragma once

#include <QApplication>
#include <QTranslator>

#include <memory>

namespace quorvex {

class MessageBoxSink;
class MessageSink;

// The program's application object. It names the program, speaks Brazilian Portuguese in the
// toolkit's own dialogs, keeps the toolkit from writing configuration files of its own, and shows
// an exception that escapes an event handler in the error box, after which the program goes on.
class Application : public QApplication
{
public:
    // The application's title, shown on message boxes; window captions are each window's own.
    static QString title();

    Application(int& argc, char** argv);
    ~Application() override;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Where the error box goes; null restores the program's message boxes.
    void setErrorSink(MessageSink* sink);
    // The toolkit's Brazilian Portuguese texts were found and installed.
    bool toolkitTranslated() const { return m_translated; }

    bool notify(QObject* receiver, QEvent* event) override;

private:
    void showException(const QString& text);

    QTranslator m_toolkitTexts;
    bool m_translated = false;
    std::unique_ptr<MessageBoxSink> m_messageBoxes;
    MessageSink* m_errors = nullptr;
    bool m_showingException = false;
};

} // namespace quorvex
