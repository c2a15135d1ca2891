#pragma once

#include <QObject>

#include <vector>

class QWidget;

namespace quorvex {

// Measures start-up: writes a line with the widget's name to standard output when a watched
// widget paints for the first time, and ends the program after the last of them has painted.
// The start-up benchmark runs the program with it and times the lines.
class StartupProbe : public QObject
{
public:
    void watch(QWidget* widget, const char* name, bool last);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Watched
    {
        QObject* widget;
        const char* name;
        bool last;
        bool painted;
    };
    std::vector<Watched> m_watched;
};

} // namespace quorvex
