#include <QFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// The built program, the command-line companion and the libraries behind the settings (the list
// comes from the build).
QStringList builtFiles()
{
    return QString::fromUtf8(QUORVEX_BUILT_FILES).split(QLatin1Char('|'), Qt::SkipEmptyParts);
}

TEST(BuiltFiles, HoldNoPasswordInTheClear)
{
    // Put together at run time, so that this test's own file does not hold them whole: the
    // engineering panel's password, the fixed salt earlier versions hashed it with, and the
    // maintenance login's password. (The first-access password is the one the login window's hint
    // shows while no user exists.)
    const QByteArray secrets[] = {QByteArray("kwp") + QByteArray::number(7140),
                                  QByteArray("9f4c2a17") + QByteArray("d3b86e05"),
                                  QByteArray("m#q") + QByteArray::number(9146)};
    const QStringList files = builtFiles();
    ASSERT_GE(files.size(), 3);
    for (const QString& path : files) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QByteArray bytes = file.readAll();
        for (const QByteArray& secret : secrets)
            EXPECT_FALSE(bytes.contains(secret)) << path.toStdString();
    }
}

} // namespace
