#include "windows/logowindow.h"

#include "platform/messagesink.h"
#include "platform/safefilewrite.h"
#include "windows/artwork.h"
#include "windows/logodrop.h"

#include <QBuffer>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QMimeData>
#include <QPixmap>
#include <QPushButton>
#include <QUrl>

namespace quorvex {

LogoWindow::LogoWindow(const QString& logoPath, MessageSink& messages, QWidget* parent)
    : QDialog(parent), m_logoPath(logoPath), m_messages(messages), m_picture(new QLabel(this))
{
    setObjectName(QStringLiteral("TForm6"));
    setWindowTitle(QStringLiteral("Espaço reservado para Logotipo"));
    setAcceptDrops(true);
    resize(420, 300);
    m_picture->setObjectName(QStringLiteral("Image1"));
    m_picture->setScaledContents(true);
    auto* close = new QPushButton(QStringLiteral("Fechar"), this);
    close->setObjectName(QStringLiteral("sBitBtn1"));
    close->resize(90, 28);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    QImage logo;
    if (QFileInfo::exists(m_logoPath))
        logo.load(m_logoPath);
    showPicture(logo.isNull() ? logoPlaceholder(420, 260) : logo);
}

bool LogoWindow::pictureShown() const
{
    return m_picture->isVisible() && m_picture->isEnabled();
}

void LogoWindow::showPicture(const QImage& image)
{
    m_image = image;
    m_picture->setPixmap(QPixmap::fromImage(image));
    m_picture->setEnabled(true);
    m_picture->show();
}

void LogoWindow::onLogoFilesDropped(const QStringList& names)
{
    m_picture->hide();
    m_picture->setEnabled(false);
    const LogoDropDecision decision = decideLogoDrop(names);
    m_lastSecondPart = decision.lastSecondPart;
    if (decision.refused) {
        m_messages.show(QString::fromUtf8(kNotJpegMessage));
        return;
    }
    if (decision.fileToLoad.isEmpty())
        return; // several files: none is loaded
    // A file named like a JPEG that holds no picture must not replace the logo with nothing.
    QImageReader reader(decision.fileToLoad);
    const QImage image = reader.read();
    if (image.isNull()) {
        m_messages.show(QString::fromUtf8(kNotJpegMessage));
        return;
    }
    showPicture(image);
    saveLogo(image, m_logoPath);
    update();
}

void LogoWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void LogoWindow::dropEvent(QDropEvent* event)
{
    QStringList names;
    for (const QUrl& url : event->mimeData()->urls())
        names << (url.isLocalFile() ? url.toLocalFile() : url.toString());
    onLogoFilesDropped(names);
    event->acceptProposedAction();
}

void LogoWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    m_picture->setGeometry(0, 0, width(), height() - 40);
    if (auto* close = findChild<QPushButton*>(QStringLiteral("sBitBtn1")))
        close->move((width() - close->width()) / 2, height() - 34);
}

void LogoWindow::showLogoWindow(const QString& logoPath, MessageSink& messages, QWidget* parent)
{
    LogoWindow window(logoPath, messages, parent);
    window.exec();
}

bool saveLogo(const QImage& image, const QString& logoPath)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "JPG", 90))
        return false;
    // Not patient data: readable as any new file of the user. Never written through a link.
    return writeFileSafely(logoPath, jpeg, FileAccess::Shared).ok();
}

} // namespace quorvex
