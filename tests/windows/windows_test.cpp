#include "fakes/fakemessagesink.h"
#include "windows/aboutwindow.h"
#include "windows/logodrop.h"
#include "windows/logowindow.h"
#include "windows/saveconfirmationwindow.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace quorvex {
namespace {

struct DropCase
{
    const char* name;
    bool accepted;
};

class LogoDropRule : public ::testing::TestWithParam<DropCase>
{};

TEST_P(LogoDropRule, SecondPartOfTheNameDecides)
{
    const LogoDropDecision d = decideLogoDrop({QString::fromUtf8(GetParam().name)});
    EXPECT_EQ(!d.refused, GetParam().accepted) << GetParam().name;
    EXPECT_EQ(d.fileToLoad.isEmpty(), !GetParam().accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Names, LogoDropRule,
    ::testing::Values(DropCase{"/home/ana/logo.jpg", true}, DropCase{"/home/ana/logo.JPG", true},
                      DropCase{"/home/ana/logo.jpe", true}, DropCase{"/home/ana/logo.jpeg", true},
                      DropCase{"/home/ana/logo.JPEG", false}, DropCase{"/home/ana/logo.Jpg", false},
                      DropCase{"/home/ana/logo.png", false}, DropCase{"/home/ana/logo", false},
                      // The second part comes from the folder when the folder's name has a full stop.
                      DropCase{"/home/ana/v1.2/logo.jpg", false}, DropCase{"/home/ana/logo.jpg.png", true}));

TEST(LogoDropRule, SeveralFilesAreTestedButNoneLoaded)
{
    LogoDropDecision d = decideLogoDrop({QStringLiteral("/a/x.jpg"), QStringLiteral("/a/y.jpg")});
    EXPECT_FALSE(d.refused);
    EXPECT_TRUE(d.fileToLoad.isEmpty());
    d = decideLogoDrop({QStringLiteral("/a/x.jpg"), QStringLiteral("/a/y.gif"), QStringLiteral("/a/z.bmp")});
    EXPECT_TRUE(d.refused);
    EXPECT_EQ(d.lastSecondPart, QStringLiteral("gif")); // the test stops at the first refusal
}

class LogoWindowTest : public ::testing::Test
{
protected:
    QString logoPath() const { return dir.filePath(QStringLiteral("logo.jpg")); }
    QString writePicture(const QString& name, QRgb colour) const
    {
        QImage image(64, 32, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = dir.filePath(name);
        EXPECT_TRUE(image.save(path, "JPG"));
        return path;
    }

    QTemporaryDir dir;
    FakeMessageSink messages;
};

TEST_F(LogoWindowTest, OneJpegReplacesTheLogo)
{
    LogoWindow window(logoPath(), messages);
    window.show();
    window.onLogoFilesDropped({writePicture(QStringLiteral("clinica.jpg"), qRgb(200, 0, 0))});
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_TRUE(window.pictureShown());
    const QImage saved(logoPath());
    ASSERT_FALSE(saved.isNull());
    EXPECT_GT(qRed(saved.pixel(10, 10)), 150);
}

TEST_F(LogoWindowTest, RefusedAndMultipleDropsLeaveTheLogoAlone)
{
    const QString original = writePicture(QStringLiteral("logo.jpg"), qRgb(0, 0, 200));
    ASSERT_EQ(original, logoPath());
    LogoWindow window(logoPath(), messages);
    window.show();

    window.onLogoFilesDropped({dir.filePath(QStringLiteral("figura.png"))});
    EXPECT_EQ(messages.shown, QStringList{QStringLiteral("Arquivo não é JPG")});
    EXPECT_FALSE(window.pictureShown());

    window.onLogoFilesDropped({writePicture(QStringLiteral("a.jpg"), qRgb(200, 0, 0)),
                               writePicture(QStringLiteral("b.jpg"), qRgb(200, 0, 0))});
    EXPECT_FALSE(window.pictureShown());
    EXPECT_GT(qBlue(QImage(logoPath()).pixel(10, 10)), 150);
}

TEST_F(LogoWindowTest, AFileNamedJpegThatIsNoPictureIsRefused)
{
    const QString original = writePicture(QStringLiteral("logo.jpg"), qRgb(0, 0, 200));
    QFile fake(dir.filePath(QStringLiteral("falso.jpg")));
    ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
    fake.write("not a picture");
    fake.close();
    LogoWindow window(logoPath(), messages);
    window.onLogoFilesDropped({fake.fileName()});
    EXPECT_EQ(messages.shown.size(), 1);
    EXPECT_GT(qBlue(QImage(original).pixel(10, 10)), 150);
}

// The logo lives in the program's working folder; a link planted at its name is replaced by the new
// logo, and the file it pointed at is left as it was.
TEST_F(LogoWindowTest, ALinkAtTheLogosNameIsReplacedNotWrittenThrough)
{
    const QString elsewhere = dir.filePath(QStringLiteral("importante.txt"));
    QFile other(elsewhere);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("not a logo");
    other.close();
    ASSERT_TRUE(QFile::link(elsewhere, logoPath()));

    LogoWindow window(logoPath(), messages);
    window.onLogoFilesDropped({writePicture(QStringLiteral("clinica.jpg"), qRgb(200, 0, 0))});
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_FALSE(QFileInfo(logoPath()).isSymLink());
    EXPECT_GT(qRed(QImage(logoPath()).pixel(10, 10)), 150);
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    EXPECT_EQ(other.readAll(), QByteArray("not a logo"));
}

TEST(AboutWindow, TwoSizesAndTheSerialNumber)
{
    AboutWindow small(AboutWindow::Size::Small, QStringLiteral("N0042"));
    EXPECT_EQ(small.size(), QSize(350, 350));
    EXPECT_FALSE(small.findChild<QLabel*>(QStringLiteral("Image2"))->isVisibleTo(&small));
    EXPECT_EQ(small.findChild<QLineEdit*>(QStringLiteral("Edit1"))->text(), QStringLiteral("N0042"));
    EXPECT_EQ(small.findChild<QLabel*>(QStringLiteral("Label3"))->text(), QStringLiteral("Versão 1.10"));

    AboutWindow large(AboutWindow::Size::Large, QStringLiteral("     "));
    large.show();
    EXPECT_EQ(large.size(), QSize(500, 500));
    EXPECT_TRUE(large.findChild<QLabel*>(QStringLiteral("Image2"))->isVisible());
    // The serial number line and the close button stay over the full picture.
    EXPECT_TRUE(large.findChild<QLineEdit*>(QStringLiteral("Edit1"))->isVisible());
    auto* close = large.findChild<QPushButton*>(QStringLiteral("BitBtn1"));
    ASSERT_TRUE(close->isVisible());
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_FALSE(large.isVisible());
}

TEST(AuxiliaryWindows, CarryTheirCaptionsAndTheAboutWindowShowsNone)
{
    FakeMessageSink messages;
    QTemporaryDir dir;
    LogoWindow logo(dir.filePath(QStringLiteral("logo.jpg")), messages);
    EXPECT_EQ(logo.windowTitle(), QStringLiteral("Espaço reservado para Logotipo"));
    SaveConfirmationWindow saved;
    EXPECT_EQ(saved.windowTitle(), QStringLiteral("Gravação"));
    for (const AboutWindow::Size size : {AboutWindow::Size::Small, AboutWindow::Size::Large}) {
        AboutWindow about(size, QString());
        about.show();
        EXPECT_TRUE(about.windowTitle().isEmpty());
        // An empty caption would make the desktop show the program's name: the frame gets a blank.
        ASSERT_NE(about.windowHandle(), nullptr);
        EXPECT_FALSE(about.windowHandle()->title().isEmpty());
        EXPECT_TRUE(about.windowHandle()->title().trimmed().isEmpty());
    }
}

// Showing and closing it repaints the main window: see the main window's tests.
TEST(SaveConfirmationWindow, KeepsTheLastTexts)
{
    SaveConfirmationWindow window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Gravação"));
    EXPECT_EQ(window.upperText(), QStringLiteral("Gravação dos dados com sucesso"));
    window.setUpperText(QStringLiteral("Dados do paciente incompleto"));
    window.setLowerText(QStringLiteral("Digite dados do paciente para salvar"));
    window.show();
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("sBitBtn1")), Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
    window.show();
    EXPECT_EQ(window.lowerText(), QStringLiteral("Digite dados do paciente para salvar"));
}

} // namespace
} // namespace quorvex
