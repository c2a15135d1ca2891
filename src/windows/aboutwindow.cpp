#include "windows/aboutwindow.h"

#include "windows/artwork.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QWindow>

namespace quorvex {

namespace {

QLabel* titleLabel(const QString& name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(19);
    font.setBold(true);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

AboutWindow::AboutWindow(Size size, const QString& serialNumber, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("TForm3"));
    setWindowTitle(QString());
    // The desktop shows the program's name in place of an empty caption: the frame gets a blank.
    winId();
    windowHandle()->setTitle(QStringLiteral(" "));
    const int side = size == Size::Large ? 500 : 350;
    setFixedSize(side, side);

    auto* title = titleLabel(QStringLiteral("Label4"), QStringLiteral("Lumora"), this);
    auto* product = titleLabel(QStringLiteral("Label2"), QStringLiteral("Software para Quorvex"), this);
    auto* version = titleLabel(QStringLiteral("Label3"), QStringLiteral("Versão 1.10"), this);
    title->setGeometry(0, 10, side, 26);
    product->setGeometry(0, 38, side, 26);
    version->setGeometry(0, 66, side, 26);

    auto* bevel = new QFrame(this);
    bevel->setObjectName(QStringLiteral("Bevel1"));
    bevel->setFrameShape(QFrame::Box);
    bevel->setFrameShadow(QFrame::Sunken);
    const int emblem = side - 230;
    bevel->setGeometry((side - emblem) / 2 - 4, 98, emblem + 8, emblem + 8);
    auto* image1 = new QLabel(bevel);
    image1->setObjectName(QStringLiteral("Image1"));
    image1->setPixmap(QPixmap::fromImage(aboutEmblem(emblem)));
    image1->setGeometry(4, 4, emblem, emblem);

    auto* credit = new QLabel(QStringLiteral("Desenvolvido pela equipe Quorvex"), this);
    credit->setObjectName(QStringLiteral("Label1"));
    credit->setAlignment(Qt::AlignCenter);
    credit->setGeometry(0, side - 118, side, 18);
    auto* web = new QLabel(QStringLiteral("quorvex.example"), this);
    web->setObjectName(QStringLiteral("Label5"));
    web->setAlignment(Qt::AlignCenter);
    web->setGeometry(0, side - 100, side, 18);

    m_fullPicture = new QLabel(this);
    m_fullPicture->setObjectName(QStringLiteral("Image2"));
    m_fullPicture->setPixmap(QPixmap::fromImage(aboutFullPicture(side)));
    m_fullPicture->setGeometry(0, 0, side, side);
    m_fullPicture->setVisible(size == Size::Large);

    // The serial number line and the close button stay visible over the full picture.
    auto* serialLabel = new QLabel(QStringLiteral("Nro de série :"), this);
    serialLabel->setObjectName(QStringLiteral("Label6"));
    serialLabel->setGeometry(20, side - 72, 110, 22);
    serialLabel->setAutoFillBackground(true);
    auto* serial = new QLineEdit(serialNumber, this);
    serial->setObjectName(QStringLiteral("Edit1"));
    serial->setReadOnly(true);
    serial->setGeometry(130, side - 72, side - 150, 22);

    auto* close = new QPushButton(QStringLiteral("Fechar"), this);
    close->setObjectName(QStringLiteral("BitBtn1"));
    close->setGeometry((side - 100) / 2, side - 40, 100, 28);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

void AboutWindow::showAbout(Size size, const QString& serialNumber, QWidget* parent)
{
    AboutWindow window(size, serialNumber, parent);
    window.exec();
}

} // namespace quorvex
