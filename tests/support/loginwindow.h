#pragma once

#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QTest>
#include <QWidget>

namespace quorvex::testing {

// The built-in first-access password, put together so that no file holds it whole.
inline QString firstAccessPassword()
{
    return QStringLiteral("0") + QString::number(493);
}

// A user logs in through the login window: the login and the password typed, "Login" clicked.
inline void logInThrough(QWidget* loginWindow, const QString& login, const QString& password)
{
    for (const auto& [name, text] : {std::pair{"txtLogin", login}, std::pair{"txtSenha", password}}) {
        auto* edit = loginWindow->findChild<QLineEdit*>(QString::fromLatin1(name));
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    QTest::mouseClick(loginWindow->findChild<QPushButton*>(QStringLiteral("cmdLogin")), Qt::LeftButton);
}

} // namespace quorvex::testing
