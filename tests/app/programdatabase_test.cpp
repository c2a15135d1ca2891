#include "app/programdatabase.h"
#include "fakes/fakemessagesink.h"
#include "storage/datamodule.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorvex {
namespace {

// A home folder of the test's own, so that the default database lands in a temporary folder.
class ProgramDatabase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        m_previousHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(m_home.path()));
        QStandardPaths::setTestModeEnabled(true);
        m_settings = m_home.filePath(QStringLiteral("quorvex.INI"));
    }
    void TearDown() override { qputenv("HOME", m_previousHome); }

    QTemporaryDir m_home;
    QByteArray m_previousHome;
    QString m_settings;
    FakeMessageSink m_messages;
};

TEST_F(ProgramDatabase, FirstStartMakesTheEmbeddedDatabaseWithItsTables)
{
    const std::unique_ptr<DataModule> data = openProgramDatabase(m_settings, m_messages);
    ASSERT_NE(data, nullptr) << m_messages.shown.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(m_messages.shown.isEmpty());
    EXPECT_TRUE(data->TExames().isActive());
    ASSERT_TRUE(data->TPaciente().open());
    EXPECT_EQ(data->TPaciente().recordCount(), 0);
    const QString file = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                         QStringLiteral("/Quorvex/Quorvex.db");
    EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
    EXPECT_TRUE(file.startsWith(m_home.path()));
}

TEST_F(ProgramDatabase, ANamedDatabaseThatIsMissingIsRefusedWithAMessage)
{
    const QString missing = m_home.filePath(QStringLiteral("typo/Quorvex.db"));
    {
        QSettings s(m_settings, QSettings::IniFormat);
        s.setValue(QStringLiteral("Database/Name"), missing);
    }
    EXPECT_EQ(openProgramDatabase(m_settings, m_messages), nullptr);
    ASSERT_EQ(m_messages.shown.size(), 1);
    EXPECT_FALSE(m_messages.shown.front().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_FALSE(QFileInfo::exists(m_home.filePath(QStringLiteral("typo"))));
}

} // namespace
} // namespace quorvex
