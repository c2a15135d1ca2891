#include "app/settings/appsettings.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorvex {
namespace {

class SettingsFileTest : public ::testing::Test
{
protected:
    QString path() const { return dir.filePath(QStringLiteral("quorvex.INI")); }
    QTemporaryDir dir;
};

TEST_F(SettingsFileTest, FirstStartWithoutAFileGivesTheDefaults)
{
    const AppSettings a = SettingsFile(path()).load();
    EXPECT_EQ(a.windowTop, 2);
    EXPECT_EQ(a.windowLeft, 2);
    EXPECT_EQ(a.examCounter, 1);
    EXPECT_EQ(a.gridColour, 14417883); // pale green, red in the low byte
    EXPECT_EQ(a.printGridColour, 14417883);
    EXPECT_EQ(a.traceColour, 4194304); // dark blue
    EXPECT_EQ(a.measurementLead, 1);
    EXPECT_EQ(a.devicePort, 1);
    EXPECT_TRUE(a.portrait);
    EXPECT_TRUE(a.lastReportPortrait);
    EXPECT_FALSE(a.startMaximised);
    EXPECT_EQ(a.tableWindowTop, 2);
    for (bool mandatory : a.mandatoryFields)
        EXPECT_TRUE(mandatory);
    EXPECT_TRUE(engineeringPasswordMatches(a.engineeringPassword, QStringLiteral("kwp7140")));
}

TEST_F(SettingsFileTest, EveryKeyRoundTrips)
{
    AppSettings a;
    a.windowTop = 40;
    a.windowLeft = 50;
    a.examCounter = 1234;
    a.printGridColour = 0x112233;
    a.gridColour = 0x445566;
    a.traceColour = 0x778899;
    a.measurementLead = 5;
    a.devicePort = 7;
    a.lastReportPortrait = false;
    a.portrait = false;
    a.startMaximised = true;
    a.extraPorts = QStringLiteral("/tmp/sim0;/tmp/sim1");
    a.engineeringPassword = hashEngineeringPassword(QStringLiteral("outra"), "abcd");
    a.tableWindowTop = 300;
    a.tableWindowLeft = 310;
    a.mandatoryFields = {false, true, false, true};
    ASSERT_TRUE(SettingsFile(path()).save(a));

    const AppSettings b = SettingsFile(path()).load();
    EXPECT_EQ(b.windowTop, 40);
    EXPECT_EQ(b.windowLeft, 50);
    EXPECT_EQ(b.examCounter, 1234);
    EXPECT_EQ(b.printGridColour, 0x112233);
    EXPECT_EQ(b.gridColour, 0x445566);
    EXPECT_EQ(b.traceColour, 0x778899);
    EXPECT_EQ(b.measurementLead, 5);
    EXPECT_EQ(b.devicePort, 7);
    EXPECT_FALSE(b.lastReportPortrait);
    EXPECT_FALSE(b.portrait);
    EXPECT_TRUE(b.startMaximised);
    EXPECT_EQ(b.extraPorts, a.extraPorts);
    EXPECT_EQ(b.tableWindowTop, 300);
    EXPECT_EQ(b.tableWindowLeft, 310);
    EXPECT_EQ(b.mandatoryFields, a.mandatoryFields);
    EXPECT_TRUE(engineeringPasswordMatches(b.engineeringPassword, QStringLiteral("outra")));
    EXPECT_FALSE(engineeringPasswordMatches(b.engineeringPassword, QStringLiteral("kwp7140")));

    // The keys and sections are the ones other installations read; integers in decimal.
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    for (const char* line : {"[Form]", "Exames=1234", "Grade=4478310", "DER=5", "InitMax=1", "Retrato=0",
                             "[Form5]", "Top=300", "[FrmCadastroPaciente]", "CcampoObrg1=0"})
        EXPECT_TRUE(text.contains(line)) << line;
    EXPECT_FALSE(text.contains("kwp7140"));
    EXPECT_TRUE(text.contains("Engenharia=abcd:")) << text.constData();
}

TEST_F(SettingsFileTest, ExamCounterIsWrittenOnItsOwn)
{
    AppSettings a;
    a.gridColour = 99;
    ASSERT_TRUE(SettingsFile(path()).save(a));
    ASSERT_TRUE(SettingsFile(path()).saveExamCounter(77));
    const AppSettings b = SettingsFile(path()).load();
    EXPECT_EQ(b.examCounter, 77);
    EXPECT_EQ(b.gridColour, 99);
}

TEST_F(SettingsFileTest, GarbledValuesFallBackToDefaults)
{
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Form]\nTop=abc\nExames=\nDER=40\nInitMax=maybe\n\x01\x02garbage\n");
    f.close();
    const AppSettings a = SettingsFile(path()).load();
    EXPECT_EQ(a.windowTop, 2);
    EXPECT_EQ(a.examCounter, 1);
    EXPECT_EQ(a.measurementLead, 1);
    EXPECT_FALSE(a.startMaximised);
}

TEST_F(SettingsFileTest, AnUnwritablePlaceIsReported)
{
    QFile blocker(dir.filePath(QStringLiteral("notafolder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(SettingsFile(dir.filePath(QStringLiteral("notafolder/quorvex.INI"))).save(AppSettings()));
}

TEST(EngineeringPassword, OnlyTheExactTextOpensThePanel)
{
    const QByteArray stored = defaultEngineeringPassword();
    EXPECT_FALSE(stored.contains("kwp7140"));
    EXPECT_TRUE(engineeringPasswordMatches(stored, QStringLiteral("kwp7140")));
    for (const char* wrong : {"", "kwp714", "kwp71400", "KWP7140", " kwp7140"})
        EXPECT_FALSE(engineeringPasswordMatches(stored, QString::fromLatin1(wrong))) << wrong;
    EXPECT_FALSE(engineeringPasswordMatches(QByteArray(), QStringLiteral("kwp7140")));
    EXPECT_FALSE(engineeringPasswordMatches("nocolon", QStringLiteral("kwp7140")));
}

} // namespace
} // namespace quorvex
