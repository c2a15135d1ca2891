#include "windows/saveconfirmationwindow.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvex {

namespace {

QLabel* panel(const QString& name, int pixelSize, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(true);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setFrameShape(QFrame::StyledPanel);
    label->setMinimumHeight(48);
    return label;
}

} // namespace

SaveConfirmationWindow::SaveConfirmationWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("TForm4"));
    setWindowTitle(QStringLiteral("Gravação"));
    setModal(false);
    m_upper = panel(QStringLiteral("sPanel2"), 16, this);
    m_upper->setText(QStringLiteral("Gravação dos dados com sucesso"));
    m_lower = panel(QStringLiteral("sPanel1"), 13, this);
    auto* close = new QPushButton(QStringLiteral("OK"), this);
    close->setObjectName(QStringLiteral("sBitBtn1"));
    connect(close, &QPushButton::clicked, this, &QDialog::close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_upper);
    layout->addWidget(m_lower);
    layout->addWidget(close, 0, Qt::AlignHCenter);
    resize(460, 180);
}

void SaveConfirmationWindow::setUpperText(const QString& text)
{
    m_upper->setText(text);
}

QString SaveConfirmationWindow::upperText() const
{
    return m_upper->text();
}

void SaveConfirmationWindow::setLowerText(const QString& text)
{
    m_lower->setText(text);
}

QString SaveConfirmationWindow::lowerText() const
{
    return m_lower->text();
}

} // namespace quorvex
