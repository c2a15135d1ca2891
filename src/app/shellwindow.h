#pragma once

#include <QDialog>

namespace quorvex {

// A long-lived window whose content is still to come: its object name, its caption and a close
// button, so that the window sequence can show it and go on.
class ShellWindow : public QDialog
{
    Q_OBJECT

public:
    ShellWindow(const QString& objectName, const QString& caption, QWidget* parent = nullptr);
};

} // namespace quorvex
