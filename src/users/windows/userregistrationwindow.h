#pragma once

#include "users/userregistration.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace quorvex {

class MessageSink;

// The user registration window `TFrmCadastroUsuario`: a user of the table "Usuarios" added,
// changed or deleted through UserRegistration, in the mode the registry chose.
class UserRegistrationWindow : public QDialog
{
    Q_OBJECT

public:
    UserRegistrationWindow(UserRegistration& registration, SessionState& session, MessageSink& messages,
                           QWidget* cover = nullptr, QWidget* parent = nullptr);

    // Shows the window modally in the chosen mode (`rbInclusao`, `rbAlteracao`, `rbExclusao`),
    // over the chosen user for a change or a deletion.
    void open(const UserChoice& choice);
    UserMode mode() const;

    // "OK".
    void confirmUser();

Q_SIGNALS:
    // A user whose profile is "Master" was saved: the program is logged in as him.
    void loggedInAsMaster();
    // A user was stored (added or changed), or deleted.
    void userSaved(quorvex::domain::UserId user);
    void userDeleted(quorvex::domain::UserId user);

protected:
    void hideEvent(QHideEvent* event) override;

private:
    // The window becomes active: the form is prepared for its mode.
    void activate();
    UserForm form() const;
    void showForm(const UserForm& form);
    QWidget* fieldWidget(UserField field) const;

    UserRegistration& m_registration;
    SessionState& m_session;
    MessageSink& m_messages;
    QWidget* m_cover;
    // The user chosen for a change or a deletion.
    std::optional<domain::UserId> m_user;
    QLineEdit* m_edit1;
    QComboBox* m_comboBox1;
    QLineEdit* m_edit2;
    QLineEdit* m_edit3;
    QLineEdit* m_edit5;
    QLineEdit* m_edit4;
    QLineEdit* m_edit6;
    QLineEdit* m_edit7;
    QLineEdit* m_edit8;
    QLineEdit* m_edit9;
    QRadioButton* m_rbInclusao;
    QRadioButton* m_rbAlteracao;
    QRadioButton* m_rbExclusao;
    QPushButton* m_ok;
};

} // namespace quorvex
