#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

namespace quorvex {

// The About window (TForm3): the program's name and version and the serial number of the device.
// From the menu it is 350 x 350 without the full picture; from the side-panel picture button it is
// 500 x 500 with the full picture over the texts.
class AboutWindow : public QDialog
{
    Q_OBJECT

public:
    enum class Size
    {
        Small,
        Large
    };

    AboutWindow(Size size, const QString& serialNumber, QWidget* parent = nullptr);

    // Creates the window, shows it modally and destroys it.
    static void showAbout(Size size, const QString& serialNumber, QWidget* parent);

private:
    QLabel* m_fullPicture = nullptr;
};

} // namespace quorvex
