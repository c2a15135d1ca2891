#pragma once

#include <QDialog>

namespace quorvex {

// The login window `TFrmLogin` before user accounts exist: it logs nobody in. "Continuar" goes on
// to the main window as a user who is not logged in, with no rights beyond those the program had
// without a login; "Sair", or closing the window, ends the program.
class LoginShell : public QDialog
{
    Q_OBJECT

public:
    explicit LoginShell(QWidget* parent = nullptr);
};

} // namespace quorvex
