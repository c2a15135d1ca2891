#include "app/shellwindow.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace quorvex {

ShellWindow::ShellWindow(const QString& objectName, const QString& caption, QWidget* parent) : QDialog(parent)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    resize(420, 160);
    auto* column = new QVBoxLayout(this);
    column->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("Fechar"), this);
    close->setObjectName(QStringLiteral("btnFechar"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    column->addWidget(close, 0, Qt::AlignRight);
}

} // namespace quorvex
