#pragma once

#include <QApplication>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace quorvex::testing {

// Runs `act` on the modal window that the next call opens, from inside its event loop.
struct NextModal
{
    explicit NextModal(std::function<void(QWidget*)> act)
    {
        QTimer::singleShot(0, [this, act] {
            QWidget* modal = QApplication::activeModalWidget();
            seen = modal ? modal->objectName() : QStringLiteral("(none)");
            if (modal)
                act(modal);
        });
    }
    QString seen;
};

} // namespace quorvex::testing
