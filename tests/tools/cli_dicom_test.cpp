// quorvex-cli echo and worklist: the hospital's servers named by a settings file, the answer on
// standard output, the reason on standard error and an exit status for each kind of failure.
#include "support/clirun.h"
#include "testservers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorvex {
namespace {

using testing::BrokenServer;
using testing::runCli;

// The server a case runs against, set up in the test before the command starts.
enum class Server
{
    None,
    Orthanc,
    Worklist,
    NothingListening,
    Silent
};

struct CliCase
{
    const char* name;
    Server server;
    // Only cases with a peer get their placeholders replaced; the others must not contain them.
    const char* settings; // %HOST% and %PORT% stand for the server's
    QStringList args;
    int exitCode;
    // An empty part matches any output, so "" checks nothing.
    const char* out; // a part of standard output
    const char* err; // a part of standard error
};

// Lets gtest show a failing case by its name rather than its bytes.
void PrintTo(const CliCase& c, std::ostream* os)
{
    *os << c.name;
}

class CliNetwork : public ::testing::TestWithParam<CliCase>
{};

TEST_P(CliNetwork, SaysWhatHappenedWithItsExitStatus)
{
    const CliCase c = GetParam();
    // The optional keeps the silent server listening until the test ends, past the command's run.
    std::optional<BrokenServer> broken;
    std::optional<DicomPeer> peer;
    switch (c.server) {
    case Server::None:
        break;
    case Server::Orthanc:
        peer = testing::orthancPeer();
        // orthancPeer gives no value when the server cannot be reached, and the case is skipped
        // rather than failed.
        if (!peer)
            GTEST_SKIP() << "Orthanc is not running (scripts/services/orthanc.sh starts it)";
        break;
    case Server::Worklist:
        peer = testing::worklistPeer();
        if (!peer)
            GTEST_SKIP() << "the worklist server is not running (scripts/services/worklist.sh starts it)";
        break;
    case Server::NothingListening:
        // testing::closedPort() supplies a port no one listens on, so the connection is refused
        // and the command must exit 4.
        peer = DicomPeer{QStringLiteral("127.0.0.1"), testing::closedPort(), {}, {}, 1};
        break;
    case Server::Silent:
        broken.emplace(BrokenServer::Behaviour::Silent);
        peer = DicomPeer{QStringLiteral("127.0.0.1"), broken->port(), {}, {}, 1};
        break;
    }
    QString settings = QString::fromUtf8(c.settings);
    if (peer)
        settings.replace(QLatin1String("%HOST%"), peer->host)
            .replace(QLatin1String("%PORT%"), QString::number(peer->port));
    QTemporaryDir dir;
    const QString path = quorvex::testing::writeFile(dir, QStringLiteral("quorvex.INI"), settings.toUtf8());

    // --settings goes after the case's own arguments, so each case points at its own file.
    const testing::CliRun run = runCli(c.args + QStringList{QStringLiteral("--settings"), path});
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(c.out)) << run.out.toStdString();
    EXPECT_TRUE(run.err.contains(c.err)) << run.err.toStdString();
    // Nothing a server sent reaches the terminal as a control character.
    for (const char byte : run.out + run.err)
        EXPECT_TRUE(static_cast<unsigned char>(byte) >= 0x20 || byte == '\n' || byte == '\t') << int(byte);
}

// A timeout of 1 s matches the "não respondeu em 1 s" expected of the silent server.
const char kPacs[] = "[PACS]\nHost=%HOST%\nPort=%PORT%\nAETitle=QUORVEX_PACS\nTimeoutSeconds=1\n";
const char kWrongAe[] = "[PACS]\nHost=%HOST%\nPort=%PORT%\nAETitle=NOT_THE_PACS\nTimeoutSeconds=2\n";
// The [PACS] section here holds only the timeout; the worklist server is named under [Worklist].
const char kWorklist[] =
    "[PACS]\nTimeoutSeconds=5\n[Worklist]\nHost=%HOST%\nPort=%PORT%\nAETitle=QUORVEX_WL\n";
const QStringList kEcho{QStringLiteral("echo")};
const QStringList kDay{QStringLiteral("worklist"), QStringLiteral("--date"), QStringLiteral("2025-03-04")};

// The exit statuses follow the help text: 0 done, 2 bad arguments, 3 the settings, 4 no server, 5
// refused, 6 no answer.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliNetwork,
    ::testing::Values(
        CliCase{"EchoAnswered", Server::Orthanc, kPacs, kEcho, 0, "QUORVEX_PACS (127.0.0.1:", ""},
        CliCase{"EchoWithoutSettings", Server::None, "", kEcho, 3, "", "[PACS] Host = \"\""},
        CliCase{"EchoWithABadPort", Server::None, "[PACS]\nHost=pacs\nPort=abc\nAETitle=P\n", kEcho, 3, "",
                "[PACS] Port = \"abc\""},
        CliCase{"EchoWhereNothingListens", Server::NothingListening, kPacs, kEcho, 4, "",
                "Nenhum servidor DICOM responde em 127.0.0.1:"},
        CliCase{"EchoUnderAWrongAeTitle", Server::Orthanc, kWrongAe, kEcho, 5, "",
                "não reconhece o título AE \"NOT_THE_PACS\""},
        CliCase{"EchoToASilentServer", Server::Silent, kPacs, kEcho, 6, "", "não respondeu em 1 s"},
        CliCase{"WorklistOfTheDay", Server::Worklist, kWorklist, kDay, 0,
                "08:30\tJOÃO CARLOS SILVA\t12345\t02/05/1958\tM\tACC0001\tECG de repouso\tDRA. MARIA SOUZA\t"
                "1.2.826.0.1.3680043.10.1234.1\n",
                "patient-id-dropped, accession-dropped"},
        CliCase{"WorklistWithoutServer", Server::None, "[PACS]\nHost=pacs\nAETitle=P\n", kDay, 3, "",
                "[Worklist] Host = \"\""},
        CliCase{"WorklistWithABadDate",
                Server::None,
                kWorklist,
                {QStringLiteral("worklist"), QStringLiteral("--date"), QStringLiteral("04/03/2025")},
                2,
                "",
                "--date takes a date as YYYY-MM-DD"}),
    [](const auto& info) { return std::string(info.param.name); });

// The --json output must parse as an array of four items. The RP0003 item must come back with an
// empty patient id, the given name exactly as expected, and study-uid-dropped among its problems.
TEST(CliWorklist, PrintsTheItemsAsJsonForScripts)
{
    const auto peer = testing::worklistPeer();
    if (!peer)
        GTEST_SKIP() << "the worklist server is not running (scripts/services/worklist.sh starts it)";
    QTemporaryDir dir;
    const QString path =
        quorvex::testing::writeFile(dir, QStringLiteral("quorvex.INI"),
                                    QStringLiteral("[Worklist]\nHost=%1\nPort=%2\nAETitle=%3\n")
                                        .arg(peer->host)
                                        .arg(peer->port)
                                        .arg(peer->calledAeTitle)
                                        .toUtf8());
    const testing::CliRun run =
        runCli({QStringLiteral("worklist"), QStringLiteral("--date"), QStringLiteral("2025-03-04"),
                QStringLiteral("--json"), QStringLiteral("--settings"), path});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonArray items = QJsonDocument::fromJson(run.out).array();
    ASSERT_EQ(items.size(), 4);
    bool hostileSeen = false;
    for (const QJsonValue item : items) {
        if (item[QLatin1String("requestedProcedureId")].toString() != QLatin1String("RP0003"))
            continue;
        hostileSeen = true;
        EXPECT_EQ(item[QLatin1String("patientId")].toString(), QString());
        EXPECT_EQ(item[QLatin1String("patientName")][QLatin1String("given")].toString(),
                  QStringLiteral("ANA [31m"));
        EXPECT_TRUE(item[QLatin1String("problems")].toArray().contains(QStringLiteral("study-uid-dropped")));
    }
    // Fails if no item carried RP0003, so the checks above cannot pass by being skipped.
    EXPECT_TRUE(hostileSeen);
}

TEST(CliNetworkHelp, NamesEveryExitStatus)
{
    for (const char* command : {"echo", "worklist"}) {
        const testing::CliRun run = runCli({QLatin1String(command), QStringLiteral("--help")});
        EXPECT_EQ(run.exitCode, 0);
        for (const char* status :
             {"0 done", "3 the settings", "4 no server", "5 the server refused", "6 no answer"})
            EXPECT_TRUE(run.out.simplified().contains(status)) << command << ": " << status << "\n"
                                                               << run.out.toStdString();
    }
}

} // namespace
} // namespace quorvex
