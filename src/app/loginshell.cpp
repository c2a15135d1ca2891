/*
 * Builds the placeholder login dialog: a centred, word-wrapped note above a button row. Continuar
 * is the default button and accepts; Sair rejects. The dialog has no fields and checks nothing, so
 * the caller alone decides what acceptance and rejection mean.
 */
#include "app/loginshell.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvex {

LoginShell::LoginShell(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFrmLogin"));
    setWindowTitle(QStringLiteral("Login"));
    setMinimumSize(450, 270);
    auto* column = new QVBoxLayout(this);
    auto* note = new QLabel(QStringLiteral("Acesso por usuário ainda não disponível nesta versão."), this);
    note->setObjectName(QStringLiteral("lblAviso"));
    note->setAlignment(Qt::AlignCenter);
    note->setWordWrap(true);
    // Stretch factor 1 gives the note the spare height, which keeps the buttons at the bottom.
    column->addWidget(note, 1);
    auto* row = new QHBoxLayout;
    auto* go = new QPushButton(QStringLiteral("Continuar"), this);
    go->setObjectName(QStringLiteral("btnContinuar"));
    go->setDefault(true);
    auto* leave = new QPushButton(QStringLiteral("Sair"), this);
    leave->setObjectName(QStringLiteral("sBitBtn1"));
    connect(go, &QPushButton::clicked, this, &QDialog::accept);
    connect(leave, &QPushButton::clicked, this, &QDialog::reject);
    row->addStretch(1);
    row->addWidget(go);
    row->addWidget(leave);
    column->addLayout(row);
}

} // namespace quorvex
