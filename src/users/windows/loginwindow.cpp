/*
 * A modal login dialog. Each show clears the fields, covers the main window and asks Login whether
 * the user table is empty, to show or hide the first-access hint. The Login button, Enter in the
 * password box or Enter on the window makes one attempt through Login::attempt, which fills the
 * SessionState. On success the session's profile text goes into the hidden txtTipo, loggedIn is
 * emitted and the dialog is accepted. Enter in the login box only moves the focus to the password.
 */
#include "users/windows/loginwindow.h"

#include "platform/messagesink.h"
#include "users/login.h"
#include "users/sessionstate.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvex {

namespace {

// As long as the user window lets a password be (a shorter box would lock such a user out).
constexpr int kPasswordLength = 12;

// With autoDefault off, no button is the dialog's default, so Enter reaches keyPressEvent and the
// event filter instead of pressing a button.
QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

bool isEnter(const QKeyEvent* key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

} // namespace

LoginWindow::LoginWindow(Login& login, SessionState& session, MessageSink& messages, QWidget* cover,
                         QWidget* parent)
    : QDialog(parent), m_login(login), m_session(session), m_messages(messages), m_cover(cover)
{
    setObjectName(QStringLiteral("TFrmLogin"));
    setWindowTitle(QStringLiteral("Login"));
    setMinimumSize(450, 270);

    m_txtLogin = new QLineEdit(this);
    m_txtLogin->setObjectName(QStringLiteral("txtLogin"));
    m_txtSenha = new QLineEdit(this);
    m_txtSenha->setObjectName(QStringLiteral("txtSenha"));
    m_txtSenha->setMaxLength(kPasswordLength);
    m_txtSenha->setEchoMode(QLineEdit::Password);
    // The profile text of the user who logged in.
    m_txtTipo = new QLineEdit(this);
    m_txtTipo->setObjectName(QStringLiteral("txtTipo"));
    m_txtTipo->hide();
    m_label1 = new QLabel(QStringLiteral("Login:admin /Senha:0493 para primeiro acesso."), this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->setAlignment(Qt::AlignCenter);
    m_label1->hide();

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Login :"), m_txtLogin);
    fields->addRow(QStringLiteral("Senha :"), m_txtSenha);
    QPushButton* cmdLogin = button(this, "cmdLogin", QStringLiteral("Login"));
    QPushButton* sair = button(this, "sBitBtn1", QStringLiteral("Sair"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdLogin);
    buttons->addWidget(sair);
    auto* column = new QVBoxLayout(this);
    column->addStretch(1);
    auto* centre = new QHBoxLayout;
    centre->addStretch(1);
    auto* box = new QVBoxLayout;
    box->addLayout(fields);
    box->addWidget(m_label1);
    box->addLayout(buttons);
    centre->addLayout(box);
    centre->addStretch(1);
    column->addLayout(centre);
    column->addStretch(1);

    connect(cmdLogin, &QPushButton::clicked, this, &LoginWindow::cmdLoginClick);
    connect(sair, &QPushButton::clicked, this, &QDialog::reject);
    m_txtLogin->installEventFilter(this);
    m_txtSenha->installEventFilter(this);
}

void LoginWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Because it runs on every show, the fields are empty each time the dialog reappears.
    formActivate();
}

void LoginWindow::hideEvent(QHideEvent* event)
{
    // No password stays in the window once it is closed.
    m_txtSenha->clear();
    QDialog::hideEvent(event);
}

void LoginWindow::formActivate()
{
    m_txtSenha->clear();
    m_txtLogin->clear();
    m_txtLogin->setFocus();
    // Without a cover the dialog keeps its own geometry.
    if (m_cover)
        setGeometry(m_cover->geometry());
    const ResultOf<bool, UsersFailure> empty = m_login.tableIsEmpty();
    // When the table cannot be read, the message is shown and the hint keeps its last visibility.
    if (!empty) {
        m_messages.show(usersMessage(empty));
        return;
    }
    // The hint needs both an empty table and setFirstAccessHintApplies not having turned it off.
    m_label1->setVisible(empty.value() && m_firstAccessHintApplies);
}

void LoginWindow::cmdLoginClick()
{
    const Result<UsersFailure> attempt = m_login.attempt(m_session, m_txtLogin->text(), m_txtSenha->text());
    if (!attempt) {
        // An empty message means this failure tells the user nothing. In every failure case the
        // dialog stays open with the typed text.
        if (const QString text = usersMessage(attempt); !text.isEmpty())
            m_messages.show(text);
        return;
    }
    // attempt has already filled the session, so its profile text is ready here, before loggedIn
    // is emitted.
    m_txtTipo->setText(m_session.profileText);
    Q_EMIT loggedIn();
    accept();
}

bool LoginWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The cast to QKeyEvent holds only because the event type is checked first.
    if (event->type() == QEvent::KeyPress && isEnter(static_cast<QKeyEvent*>(event))) {
        if (watched == m_txtLogin) {
            m_txtSenha->setFocus();
            return true;
        }
        if (watched == m_txtSenha) {
            cmdLoginClick();
            return true;
        }
    }
    // Other events, and Enter in any other widget, go on as usual.
    return QDialog::eventFilter(watched, event);
}

void LoginWindow::keyPressEvent(QKeyEvent* event)
{
    // Enter on the window itself is a login attempt, not the dialog's default button.
    if (isEnter(event)) {
        cmdLoginClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace quorvex
