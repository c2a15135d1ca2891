// The hospital's servers as the settings file names them; a value that is there but cannot be used
// is named, never replaced by a default.
#include "platform/dicomsettings.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

namespace quorvex {
namespace {

// Each case pairs one INI file text with the two descriptions expected from it. A peer that cannot
// be built is described as "[Section] Key = \"value\"", so the expected strings are also the exact
// refusal texts the settings code must produce.
struct SettingsCase
{
    // Used by PrintTo and by the instantiation's name generator, so it must be unique and made
    // only of letters, digits and underscores.
    const char* name;
    // The bytes are written to the file unchanged and QSettings reads them as INI, so its quoting
    // and escapes apply. In BadStationTitleSpoilsBoth the file holds "A\\B", which is read as A\B.
    const char* ini;
    // The PACS and worklist peers, or the key and value each is refused with.
    const char* pacs;
    // Complete shows that the worklist peer takes the local title and timeout written under
    // [PACS]. A bad value for either key therefore refuses both peers with the same text.
    const char* worklist;
};

// gtest finds this overload by argument-dependent lookup, so a failure message shows the case name
// instead of a byte dump of the struct.
void PrintTo(const SettingsCase& c, std::ostream* os)
{
    *os << c.name;
}

// Folds either outcome into one comparable string: the failure's detail, or host, port, called
// title, calling title and timeout. Complete's PACS gives "pacs.hospital.local:11112 HOSP_PACS
// from ECG_SALA2, 20 s".
QString describe(const ResultOf<DicomPeer, NetworkFailure>& peer)
{
    if (!peer)
        return peer.detail();
    const DicomPeer& p = peer.value();
    return QStringLiteral("%1:%2 %3 from %4, %5 s")
        .arg(p.host)
        .arg(p.port)
        .arg(p.calledAeTitle, p.callingAeTitle)
        .arg(p.timeoutSeconds);
}

class DicomSettingsFile : public ::testing::TestWithParam<SettingsCase>
{};

TEST_P(DicomSettingsFile, GivesThePeersOrNamesTheSettingThatCannotBeUsed)
{
    const SettingsCase c = GetParam();
    // The folder and the file written into it are deleted when dir leaves scope, so no case sees
    // another case's file.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("quorvex.INI"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.ini);
    }
    // Given a path and IniFormat, QSettings reads only that file and none of the application's
    // usual settings locations.
    const QSettings file(path, QSettings::IniFormat);
    const DicomSettings settings = DicomSettings::fromSettings(file);
    EXPECT_EQ(describe(settings.pacsPeer()), QString::fromUtf8(c.pacs));
    EXPECT_EQ(describe(settings.worklistPeer()), QString::fromUtf8(c.worklist));
    // The reason is checked only for a refused PACS peer. It must be InvalidSettings, including in
    // Nothing, where the key is absent rather than malformed.
    if (!settings.pacsPeer()) {
        EXPECT_EQ(settings.pacsPeer().reason(), NetworkFailure::InvalidSettings);
    }
}

// Defaults shows the values used when keys are absent: port 104, local title QUORVEX and 10 s. The
// port 70000, the 17-character title and the 3600 s timeout are each refused and named.
INSTANTIATE_TEST_SUITE_P(
    Files, DicomSettingsFile,
    ::testing::Values(
        SettingsCase{
            "Complete",
            "[PACS]\nHost=pacs.hospital.local\nPort=11112\nAETitle=HOSP_PACS\nLocalAETitle=ECG_SALA2\n"
            "TimeoutSeconds=20\n[Worklist]\nHost=10.1.2.3\nPort=4100\nAETitle=HOSP_MWL\n",
            "pacs.hospital.local:11112 HOSP_PACS from ECG_SALA2, 20 s",
            "10.1.2.3:4100 HOSP_MWL from ECG_SALA2, 20 s"},
        SettingsCase{"Defaults", "[PACS]\nHost=pacs\nAETitle=PACS\n[Worklist]\nHost=mwl\nAETitle=MWL\n",
                     "pacs:104 PACS from QUORVEX, 10 s", "mwl:104 MWL from QUORVEX, 10 s"},
        SettingsCase{"Nothing", "", "[PACS] Host = \"\"", "[Worklist] Host = \"\""},
        SettingsCase{"PortNoNumber",
                     "[PACS]\nHost=pacs\nPort=onze\nAETitle=PACS\n[Worklist]\nHost=mwl\nAETitle=MWL\n",
                     "[PACS] Port = \"onze\"", "mwl:104 MWL from QUORVEX, 10 s"},
        SettingsCase{"PortOutOfRange", "[PACS]\nHost=pacs\nPort=70000\nAETitle=PACS\n",
                     "[PACS] Port = \"70000\"", "[Worklist] Host = \"\""},
        SettingsCase{"LongAeTitle", "[PACS]\nHost=pacs\nAETitle=ABCDEFGHIJKLMNOPQ\n",
                     "[PACS] AETitle = \"ABCDEFGHIJKLMNOPQ\"", "[Worklist] Host = \"\""},
        SettingsCase{
            "BadStationTitleSpoilsBoth",
            "[PACS]\nHost=pacs\nAETitle=PACS\nLocalAETitle=\"A\\\\B\"\n[Worklist]\nHost=mwl\nAETitle=MWL\n",
            "[PACS] LocalAETitle = \"A\\B\"", "[PACS] LocalAETitle = \"A\\B\""},
        SettingsCase{"TimeoutNoNumber",
                     "[PACS]\nHost=pacs\nAETitle=PACS\nTimeoutSeconds=x\n[Worklist]\nHost=mwl\nAETitle=MWL\n",
                     "[PACS] TimeoutSeconds = \"x\"", "[PACS] TimeoutSeconds = \"x\""},
        SettingsCase{"TimeoutTooLong", "[PACS]\nHost=pacs\nAETitle=PACS\nTimeoutSeconds=3600\n",
                     "[PACS] TimeoutSeconds = \"3600\"", "[Worklist] Host = \"\""},
        SettingsCase{"HostWithCommand", "[PACS]\nHost=\"pacs;rm -rf\"\nAETitle=PACS\n",
                     "[PACS] Host = \"pacs;rm -rf\"", "[Worklist] Host = \"\""}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace quorvex
