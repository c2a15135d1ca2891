/*
 * A modal dialog for adding, changing or deleting a user. open keeps the chosen user in m_user and
 * sets the mode on three hidden radio buttons. activate reads the widgets into a UserForm, lets
 * UserRegistration::prepare fill it and return the profile list, the OK caption and the enabled
 * states, then writes the form back. OK sends the form and the session to
 * UserRegistration::confirm. On success it emits userDeleted or userSaved when a change was made,
 * and loggedInAsMaster when confirm reports one, then accepts. The two password boxes are cleared
 * whenever the window hides.
 */
#include "users/windows/userregistrationwindow.h"

#include "platform/messagesink.h"
#include "storage/examfield.h"
#include "storage/tableschema.h"
#include "users/maskedtext.h"
#include "users/windows/maskedfieldfilter.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvex {

namespace {

// The same length as the login window's password box, so any password stored here can be typed
// there.
constexpr int kPasswordLength = 12;

// The width of a column of the user table: a field never takes more than its column keeps.
int widthOf(const char* column)
{
    const TableDef& t = TableDef::usuarios();
    // The column is found by name in the user table's definition, and its width becomes the
    // field's limit.
    return t.columns[std::size_t(t.columnIndex(QString::fromLatin1(column)))].width;
}

QLineEdit* edit(QWidget* parent, const char* name, int maxLength)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(maxLength);
    return e;
}

QLineEdit* maskedEdit(QWidget* parent, const char* name, const char* mask)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    // A blank as the mask's blank character is what maskText relies on; the width cap matches the
    // patient window's masked fields.
    e->setInputMask(QString::fromLatin1(mask) + QStringLiteral("; "));
    e->setMaximumWidth(160);
    MaskedFieldFilter::attach(*e);
    return e;
}

QLineEdit* passwordEdit(QWidget* parent, const char* name)
{
    QLineEdit* e = edit(parent, name, kPasswordLength);
    e->setEchoMode(QLineEdit::Password);
    return e;
}

} // namespace

UserRegistrationWindow::UserRegistrationWindow(UserRegistration& registration, SessionState& session,
                                               MessageSink& messages, QWidget* cover, QWidget* parent)
    : QDialog(parent), m_registration(registration), m_session(session), m_messages(messages), m_cover(cover)
{
    setObjectName(QStringLiteral("TFrmCadastroUsuario"));
    setWindowTitle(QStringLiteral("Cadastro de Usuario"));

    m_edit1 = edit(this, "Edit1", widthOf("Nome"));
    m_comboBox1 = new QComboBox(this);
    m_comboBox1->setObjectName(QStringLiteral("ComboBox1"));
    m_comboBox1->setEditable(true);
    // With NoInsert, a typed profile is never added to the list.
    m_comboBox1->setInsertPolicy(QComboBox::NoInsert);
    m_comboBox1->lineEdit()->setMaxLength(widthOf("Perfil"));
    m_edit2 = maskedEdit(this, "Edit2", kDateMask);
    m_edit3 = maskedEdit(this, "Edit3", kCpfMask);
    // The CRM goes into the exams this user reports, whose reporting physician's CRM is shorter
    // than the user table's column: a longer one would make every report of the user fail to save.
    m_edit5 = edit(this, "Edit5", std::min(widthOf("CRM"), ExamField::of(ExamFieldId::CRMLaudo).capacity));
    m_edit4 = edit(this, "Edit4", widthOf("Telefone"));
    m_edit6 = edit(this, "Edit6", widthOf("Email"));
    m_edit7 = edit(this, "Edit7", widthOf("Login"));
    m_edit8 = passwordEdit(this, "Edit8");
    m_edit9 = passwordEdit(this, "Edit9");

    // The mode, set by the registry.
    auto* group = new QGroupBox(QStringLiteral("Tipo cadastro"), this);
    group->setObjectName(QStringLiteral("Tipocadastro"));
    m_rbInclusao = new QRadioButton(QStringLiteral("Inclusão"), group);
    m_rbInclusao->setObjectName(QStringLiteral("rbInclusao"));
    m_rbAlteracao = new QRadioButton(QStringLiteral("Alteração"), group);
    m_rbAlteracao->setObjectName(QStringLiteral("rbAlteracao"));
    m_rbExclusao = new QRadioButton(QStringLiteral("Exclusão"), group);
    m_rbExclusao->setObjectName(QStringLiteral("rbExclusao"));
    auto* modes = new QHBoxLayout(group);
    for (QRadioButton* rb : {m_rbInclusao, m_rbAlteracao, m_rbExclusao})
        modes->addWidget(rb);
    // The group is never shown, so only open sets the mode.
    group->hide();

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("sBitBtn1"));
    m_ok->setAutoDefault(false);
    auto* cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    cancel->setObjectName(QStringLiteral("sBitBtn2"));
    cancel->setAutoDefault(false);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Nome :"), m_edit1);
    form->addRow(QStringLiteral("Perfil :"), m_comboBox1);
    form->addRow(QStringLiteral("Data de nascimento :"), m_edit2);
    form->addRow(QStringLiteral("CPF :"), m_edit3);
    form->addRow(QStringLiteral("CRM :"), m_edit5);
    form->addRow(QStringLiteral("Telefone"), m_edit4);
    form->addRow(QStringLiteral("Email :"), m_edit6);
    form->addRow(QStringLiteral("Login :"), m_edit7);
    form->addRow(QStringLiteral("Senha :"), m_edit8);
    form->addRow(QStringLiteral("Senha :"), m_edit9);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    auto* centre = new QHBoxLayout;
    centre->addStretch(1);
    auto* box = new QVBoxLayout;
    box->addLayout(form);
    box->addWidget(group);
    box->addLayout(buttons);
    centre->addLayout(box, 2);
    centre->addStretch(1);
    auto* column = new QVBoxLayout(this);
    column->addStretch(1);
    column->addLayout(centre);
    column->addStretch(1);

    connect(m_ok, &QPushButton::clicked, this, &UserRegistrationWindow::confirmUser);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

UserMode UserRegistrationWindow::mode() const
{
    if (m_rbAlteracao->isChecked())
        return UserMode::Alteracao;
    if (m_rbExclusao->isChecked())
        return UserMode::Exclusao;
    // Inclusao is the answer whenever neither of the other two buttons is checked.
    return UserMode::Inclusao;
}

void UserRegistrationWindow::open(const UserChoice& choice)
{
    const UserMode mode = choice.mode;
    m_user = choice.user;
    m_rbInclusao->setChecked(mode == UserMode::Inclusao);
    m_rbAlteracao->setChecked(mode == UserMode::Alteracao);
    m_rbExclusao->setChecked(mode == UserMode::Exclusao);
    if (m_cover)
        setGeometry(m_cover->geometry());
    activate();
    // The dialog's result is not used; the outcome reaches the outside only through the signals
    // that confirmUser emits.
    exec();
}

void UserRegistrationWindow::activate()
{
    // The form is read first and passed by reference, so prepare sees the current fields and may
    // replace them before showForm writes them back.
    UserForm f = form();
    const UserFormSetup setup = m_registration.prepare(UserChoice(mode(), m_user), f);
    // The list is refilled before showForm, so findText can match the form's profile against the
    // new list.
    m_comboBox1->clear();
    m_comboBox1->addItems(setup.profiles);
    showForm(f);
    m_ok->setText(setup.okCaption);
    m_comboBox1->setEnabled(setup.profileEnabled);
    // All nine line edits follow fieldsEnabled; the profile combo follows profileEnabled instead.
    for (QLineEdit* e : {m_edit1, m_edit2, m_edit3, m_edit5, m_edit4, m_edit6, m_edit7, m_edit8, m_edit9})
        e->setEnabled(setup.fieldsEnabled);
    // The focus moves only when adding; in the other modes it stays where it was.
    if (mode() == UserMode::Inclusao)
        m_edit1->setFocus();
}

UserForm UserRegistrationWindow::form() const
{
    UserForm f;
    f.nome = m_edit1->text();
    f.perfil = m_comboBox1->currentText();
    f.nascimento = maskText(*m_edit2);
    f.cpf = maskText(*m_edit3);
    f.crm = m_edit5->text();
    f.telefone = m_edit4->text();
    f.email = m_edit6->text();
    f.login = m_edit7->text();
    f.senha = m_edit8->text();
    f.confirmacao = m_edit9->text();
    return f;
}

void UserRegistrationWindow::showForm(const UserForm& f)
{
    m_edit1->setText(f.nome);
    const int profile = m_comboBox1->findText(f.perfil);
    // A profile found in the list becomes the current item. setEditText still shows a profile that
    // is not in the list.
    if (profile >= 0)
        m_comboBox1->setCurrentIndex(profile);
    m_comboBox1->setEditText(f.perfil);
    setMaskText(*m_edit2, f.nascimento);
    setMaskText(*m_edit3, f.cpf);
    m_edit5->setText(f.crm);
    m_edit4->setText(f.telefone);
    m_edit6->setText(f.email);
    m_edit7->setText(f.login);
    m_edit8->setText(f.senha);
    m_edit9->setText(f.confirmacao);
}

QWidget* UserRegistrationWindow::fieldWidget(UserField field) const
{
    switch (field) {
    case UserField::Nome:
        return m_edit1;
    case UserField::Cpf:
        return m_edit3;
    case UserField::Crm:
        return m_edit5;
    case UserField::Login:
        return m_edit7;
    case UserField::Senha:
        return m_edit8;
    case UserField::Confirmacao:
        return m_edit9;
    case UserField::None:
        break;
    }
    return nullptr;
}

void UserRegistrationWindow::confirmUser()
{
    UserForm f = form();
    // The mode is taken before confirm, so the signal chosen below matches the mode that was
    // confirmed.
    const UserMode confirmedMode = mode();
    const ResultOf<UserConfirmed, UsersFailure> confirmed =
        m_registration.confirm(UserChoice(confirmedMode, m_user), f, m_session);
    // The checks remove trailing blanks from the fields they read.
    m_edit1->setText(f.nome);
    m_edit5->setText(f.crm);
    m_edit7->setText(f.login);
    // On failure the window stays open. A declined deletion carries no message and only the focus
    // may move.
    if (!confirmed) {
        if (const QString text = usersMessage(confirmed); !text.isEmpty())
            m_messages.show(text);
        if (QWidget* focus = fieldWidget(focusFor(confirmed.reason())))
            focus->setFocus();
        return;
    }
    // When done is false, neither user signal is emitted, but the window still closes accepted.
    if (confirmed.value().done) {
        if (confirmedMode == UserMode::Exclusao)
            Q_EMIT userDeleted(confirmed.value().user);
        else
            Q_EMIT userSaved(confirmed.value().user);
    }
    // This is independent of done: it is emitted whenever confirm reports it.
    if (confirmed.value().loggedInAsMaster)
        Q_EMIT loggedInAsMaster();
    accept();
}

// Only the two password boxes are cleared; the other fields keep their text until the next
// activate.
void UserRegistrationWindow::hideEvent(QHideEvent* event)
{
    // A password typed here never stays for the next user the window shows.
    m_edit8->clear();
    m_edit9->clear();
    QDialog::hideEvent(event);
}

} // namespace quorvex
