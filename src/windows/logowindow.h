#pragma once

#include <QDialog>
#include <QImage>

class QLabel;

namespace quorvex {

class MessageSink;

// The logo window (TForm6): shows the logo printed on reports; a JPEG dropped on it replaces it.
class LogoWindow : public QDialog
{
    Q_OBJECT

public:
    LogoWindow(const QString& logoPath, MessageSink& messages, QWidget* parent = nullptr);

    // The drop handler: the names of the dropped files, in order.
    void onLogoFilesDropped(const QStringList& names);

    bool pictureShown() const;
    // The second part of the last dropped name tested (the main window's scratch field Edit4).
    const QString& lastSecondPart() const { return m_lastSecondPart; }

    // Creates the window, shows it modally and destroys it.
    static void showLogoWindow(const QString& logoPath, MessageSink& messages, QWidget* parent);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showPicture(const QImage& image);

    QString m_logoPath;
    MessageSink& m_messages;
    QLabel* m_picture;
    QImage m_image;
    QString m_lastSecondPart;
};

// Writes the picture as the logo file, replacing it whole (a link at its name is replaced, not
// followed); false when it could not be written.
bool saveLogo(const QImage& image, const QString& logoPath);

} // namespace quorvex
