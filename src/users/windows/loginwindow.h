#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quorvex {

class Login;
class MessageSink;
struct SessionState;

// The login window `TFrmLogin`: a login and a password checked by Login. Success closes it
// accepted; "Sair" or the close box close it rejected, which ends the program.
class LoginWindow : public QDialog
{
    Q_OBJECT

public:
    // `cover`: the window this one takes the place and size of when it shows (the main window).
    LoginWindow(Login& login, SessionState& session, MessageSink& messages, QWidget* cover = nullptr,
                QWidget* parent = nullptr);

    // cmdLoginClick: one attempt with the typed login and password.
    void cmdLoginClick();
    // Whether the first-access hint may show (while no user exists): only when the first-access
    // password is the one it tells, not another that the administrator set.
    void setFirstAccessHintApplies(bool applies) { m_firstAccessHintApplies = applies; }

Q_SIGNALS:
    // A login succeeded (before the window closes).
    void loggedIn();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // FormActivate: fields emptied, the window over the main window, the first-access hint shown
    // only while no user exists.
    void formActivate();

    Login& m_login;
    SessionState& m_session;
    MessageSink& m_messages;
    QWidget* m_cover;
    QLineEdit* m_txtLogin;
    QLineEdit* m_txtSenha;
    QLineEdit* m_txtTipo;
    QLabel* m_label1;
    bool m_firstAccessHintApplies = true;
};

} // namespace quorvex
