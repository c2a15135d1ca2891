// The hospital's servers as the window "PACS e lista de trabalho" edits them: read from and
// written to the settings file beside the rest of it, refused when a value cannot be used, and
// tested (C-ECHO) with the values typed, off the window's thread.
#include "app/settings/hospitalconnectiontest.h"
#include "app/settings/hospitalservers.h"
#include "fakes/fakedicomnetwork.h"
#include "platform/dicomnetworkrunner.h"
#include "platform/dicomsettings.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sys/stat.h>

namespace quorvex {

// Defined in quorvex, not the unnamed namespace, so gtest finds it by argument-dependent lookup
// for HospitalServers and prints both peers when an EXPECT_EQ on them fails.
void PrintTo(const HospitalServers& s, std::ostream* os)
{
    // PACS first, then worklist, each as [host:port called from calling, timeout s].
    for (const DicomPeer& p : {s.pacs, s.worklist})
        *os << '[' << p.host.toStdString() << ':' << p.port << ' ' << p.calledAeTitle.toStdString()
            << " from " << p.callingAeTitle.toStdString() << ", " << p.timeoutSeconds << " s]";
}

namespace {

// Creates a core application only if none exists; the statics keep argc and argv alive for as long
// as the application, which Qt requires, and the application itself lives until the process ends.
void ensureApplication()
{
    if (QCoreApplication::instance() == nullptr) {
        static int argc = 1;
        static char name[] = "hospitalservers_test";
        static char* argv[] = {name, nullptr};
        static QCoreApplication app(argc, argv);
    }
}

// Baseline servers for most tests: a complete PACS with a 7 s timeout, and a worklist given host,
// port and called title only, so its calling title and timeout stay at their defaults.
HospitalServers hospital()
{
    HospitalServers s;
    // Brace order is host, port, called title, calling title, timeout, as the connection tests
    // read them back: HOSP_PACS from ECG_SALA2 with 7 s.
    s.pacs = {QStringLiteral("pacs.hospital.local"), 11112, QStringLiteral("HOSP_PACS"),
              QStringLiteral("ECG_SALA2"), 7};
    s.worklist.host = QStringLiteral("10.0.0.5");
    s.worklist.port = 104;
    s.worklist.calledAeTitle = QStringLiteral("HOSP_MWL");
    return s;
}

QByteArray contents(const QString& path)
{
    QFile f(path);
    // A missing or unreadable file gives empty bytes, so a before/after comparison still holds
    // when no file existed.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Permission bits only; if stat fails the zeroed struct gives 0, which fails every 0600
// expectation instead of passing by accident.
mode_t modeOf(const QString& path)
{
    struct stat st = {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 0777;
}

class HospitalServersFileTest : public ::testing::Test
{
protected:
    QString path() const { return m_dir.filePath(QStringLiteral("quorvex.INI")); }
    // Writes raw INI text and then sets its mode, 0600 unless told otherwise, so a test starts
    // from a file it shaped by hand.
    void write(const QByteArray& text, mode_t mode = 0600)
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        ::chmod(QFile::encodeName(path()).constData(), mode);
    }

    // Each test gets its own temporary folder, removed with the fixture.
    QTemporaryDir m_dir;
};

// What is saved is what the program and the companion read back, values that the file format
// treats specially included; a server that is not used leaves no keys.
struct RoundTrip
{
    const char* name;
    // Applied to hospital() to build the case; the unchanged baseline is the "Typical" case.
    std::function<void(HospitalServers&)> change;
};

void PrintTo(const RoundTrip& c, std::ostream* os)
{
    *os << c.name;
}

class HospitalServersRoundTrip : public HospitalServersFileTest,
                                 public ::testing::WithParamInterface<RoundTrip>
{};

TEST_P(HospitalServersRoundTrip, WhatIsSavedIsReadBackByTheWindowAndByTheNetworkSettings)
{
    // Saving and loading go through two separate HospitalServersFile objects, so the read cannot
    // come from anything kept in memory.
    HospitalServers servers = hospital();
    GetParam().change(servers);
    ASSERT_TRUE(HospitalServersFile(path()).save(servers));

    HospitalServers read = HospitalServersFile(path()).load();
    HospitalServers expected = servers;
    // Blanks around host and AE titles are not kept, so the expected values are trimmed the same
    // way; ports and timeouts are compared as given.
    for (DicomPeer* p : {&expected.pacs, &expected.worklist}) {
        p->host = p->host.trimmed();
        p->calledAeTitle = p->calledAeTitle.trimmed();
        p->callingAeTitle = p->callingAeTitle.trimmed();
    }
    if (!servers.uses(HospitalServer::Worklist))
        expected.worklist.port = 104; // not kept: the default again
    EXPECT_EQ(read, expected);

    // A second reader: DicomSettings reads the same file the way the network does, and must find
    // the same PACS values the window read.
    const QSettings file(path(), QSettings::IniFormat);
    const DicomSettings network = DicomSettings::fromSettings(file);
    const ResultOf<DicomPeer, NetworkFailure> pacs = network.pacsPeer();
    ASSERT_TRUE(pacs) << pacs.detail().toStdString();
    EXPECT_EQ(pacs.value().calledAeTitle, expected.pacs.calledAeTitle);
    EXPECT_EQ(pacs.value().callingAeTitle, expected.pacs.callingAeTitle);
    EXPECT_EQ(pacs.value().timeoutSeconds, expected.pacs.timeoutSeconds);
    if (servers.uses(HospitalServer::Worklist)) {
        const ResultOf<DicomPeer, NetworkFailure> worklist = network.worklistPeer();
        ASSERT_TRUE(worklist) << worklist.detail().toStdString();
        EXPECT_EQ(worklist.value().host, expected.worklist.host);
        // The worklist peer carries the PACS section's calling title: one station title serves
        // both servers.
        EXPECT_EQ(worklist.value().callingAeTitle, expected.pacs.callingAeTitle);
    } else {
        // An unused worklist leaves no Host or Port key at all, not empty ones.
        EXPECT_FALSE(file.contains(QStringLiteral("Worklist/Host")));
        EXPECT_FALSE(file.contains(QStringLiteral("Worklist/Port")));
    }
}

INSTANTIATE_TEST_SUITE_P(Values, HospitalServersRoundTrip,
                         ::testing::Values(RoundTrip{"Typical", [](HospitalServers&) {}},
                                           RoundTrip{"AeTitlesWithTheFormatsSeparators",
                                                     [](HospitalServers& s) {
                                                         // Commas, semicolons, equals signs, quotes, hashes
                                                         // and brackets all mean something in INI syntax;
                                                         // they must come back unchanged.
                                                         s.pacs.calledAeTitle = QStringLiteral("A,B;C=D\"E");
                                                         s.pacs.callingAeTitle = QStringLiteral("#[ECG] 2");
                                                         s.worklist.calledAeTitle = QStringLiteral("MWL;1");
                                                     }},
                                           RoundTrip{"BlanksAroundTheTypedValues",
                                                     [](HospitalServers& s) {
                                                         // Leading and trailing blanks are dropped; the
                                                         // expected values above are trimmed to match.
                                                         s.pacs.host = QStringLiteral(" pacs ");
                                                         s.pacs.calledAeTitle = QStringLiteral(" HOSP_PACS ");
                                                     }},
                                           RoundTrip{"ExtremeNumbers",
                                                     [](HospitalServers& s) {
                                                         // The edges that are still accepted; the invalid
                                                         // cases further down show that port 65536 or 0 and
                                                         // timeout 601 or 0 are refused.
                                                         s.pacs.port = 65535;
                                                         s.pacs.timeoutSeconds = 600;
                                                         s.worklist.port = 1;
                                                     }},
                                           RoundTrip{"NoWorklistServer",
                                                     [](HospitalServers& s) {
                                                         // With host and called title cleared, uses(Worklist)
                                                         // is false, so the out-of-range port is neither
                                                         // checked nor saved.
                                                         s.worklist.host.clear();
                                                         s.worklist.calledAeTitle.clear();
                                                         s.worklist.port =
                                                             70000; // not used, so not checked and not kept
                                                     }}),
                         [](const auto& info) { return std::string(info.param.name); });

// A settings file that has other sections but none for the servers.
TEST_F(HospitalServersFileTest, AFileWithoutTheSectionsGivesTheDefaults)
{
    write("[Form]\nExames=3\n");
    const HospitalServers read = HospitalServersFile(path()).load();
    // The defaults: port 104, calling title QUORVEX, a 10 s timeout, and neither server in use.
    EXPECT_EQ(read, HospitalServers());
    EXPECT_EQ(read.pacs.port, 104);
    EXPECT_EQ(read.pacs.callingAeTitle, QStringLiteral("QUORVEX"));
    EXPECT_EQ(read.pacs.timeoutSeconds, 10);
    EXPECT_FALSE(read.uses(HospitalServer::Pacs));
    EXPECT_FALSE(read.uses(HospitalServer::Worklist));
}

// The settings file holds the rest of the program's settings (the administrator's password
// hashes, the database): saving the servers changes only their keys and leaves the file readable
// by its owner alone.
TEST_F(HospitalServersFileTest, SavingKeepsTheFilesOtherKeysAndItsOwnerOnlyMode)
{
    // A password hash in the form the settings file keeps; a save of the servers must leave it
    // byte for byte.
    const QByteArray hash =
        "$argon2id$v=19$m=65536,t=2,p=1$c2FsdHNhbHRzYWx0c2FsdA$aGFzaGhhc2hoYXNoaGFzaGhhc2hoYXNoaGFzaGhhc2g";
    // The PACS section already has an Extra key the server editor does not know; saving replaces
    // Host and AETitle and must keep Extra.
    write("[Form]\nExames=42\nPastaLaudos=/srv/laudos\n[Login]\nManutencao=" + hash +
          "\n[Database]\nEngine=postgres\nHost=db.clinica\n[PACS]\nHost=old\nAETitle=OLD\nExtra=kept\n");
    const AppSettings before = SettingsFile(path()).load();
    ASSERT_EQ(before.maintenancePassword, hash);

    // The save starts from an owner-only file written by hand and must leave its mode at 0600.
    ASSERT_TRUE(HospitalServersFile(path()).save(hospital()));

    const AppSettings after = SettingsFile(path()).load();
    EXPECT_EQ(after.examCounter, 42);
    EXPECT_EQ(after.reportsFolderSetting, QStringLiteral("/srv/laudos"));
    EXPECT_EQ(after.maintenancePassword, hash);
    const QSettings file(path(), QSettings::IniFormat);
    EXPECT_EQ(file.value(QStringLiteral("Database/Engine")).toString(), QStringLiteral("postgres"));
    EXPECT_EQ(file.value(QStringLiteral("Database/Host")).toString(), QStringLiteral("db.clinica"));
    EXPECT_EQ(file.value(QStringLiteral("PACS/Extra")).toString(), QStringLiteral("kept"));
    EXPECT_EQ(file.value(QStringLiteral("PACS/Host")).toString(), QStringLiteral("pacs.hospital.local"));
    EXPECT_EQ(modeOf(path()), mode_t(0600));
}

TEST_F(HospitalServersFileTest, AFileMadeBySavingIsReadableByItsOwnerAlone)
{
    // With umask 022 a new file would normally be created 0644; the save must still give 0600.
    const mode_t umaskBefore = ::umask(022);
    // config/Quorvex does not exist yet, so the save must create the folders on the way.
    const QString nested = m_dir.filePath(QStringLiteral("config/Quorvex/quorvex.INI"));
    const Result<HospitalServersFailure> saved = HospitalServersFile(nested).save(hospital());
    ::umask(umaskBefore);
    ASSERT_TRUE(saved);
    EXPECT_EQ(modeOf(nested), mode_t(0600));
    EXPECT_EQ(HospitalServersFile(nested).load(), hospital());
}

TEST_F(HospitalServersFileTest, AFileThatCannotBeWrittenIsSaidAndNothingIsClaimed)
{
    // "plain" is made a file, so the folder the settings file needs cannot be created.
    const QString inAFile = m_dir.filePath(QStringLiteral("plain/quorvex.INI"));
    QFile plain(m_dir.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly)); // a file where the folder should be
    plain.close();
    const Result<HospitalServersFailure> saved = HospitalServersFile(inAFile).save(hospital());
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.reason(), HospitalServersFailure::CannotWrite);
    // The failure text names the full path so the user can see which file could not be written.
    EXPECT_TRUE(hospitalServersFailureText(saved).contains(inAFile));
}

// A value that cannot be used is refused, named by its caption in the window, and nothing is
// written; the same rules as the network's.
struct Invalid
{
    const char* name;
    std::function<void(HospitalServers&)> change;
    // Which field is named; the caption is the start of the text shown for it.
    HospitalField field;
    const char* caption;
};

void PrintTo(const Invalid& c, std::ostream* os)
{
    *os << c.name;
}

class HospitalServersInvalid : public HospitalServersFileTest, public ::testing::WithParamInterface<Invalid>
{};

TEST_P(HospitalServersInvalid, IsRefusedByNameAndNothingIsWritten)
{
    // A file with earlier contents; after a refused save its bytes must be exactly what they were.
    write("[Form]\nExames=9\n[PACS]\nHost=before\n");
    const QByteArray before = contents(path());
    HospitalServers servers = hospital();
    GetParam().change(servers);

    // check validates without touching the file; save must then refuse for the same value with
    // InvalidValue.
    const std::optional<InvalidField> invalid = check(servers);
    ASSERT_TRUE(invalid.has_value());
    EXPECT_EQ(invalid->field, GetParam().field);
    const QString text = invalidFieldText(*invalid);
    // For example a port of 0 gives a text starting "Porta do PACS".
    EXPECT_TRUE(text.startsWith(QString::fromUtf8(GetParam().caption))) << text.toStdString();

    const Result<HospitalServersFailure> saved = HospitalServersFile(path()).save(servers);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.reason(), HospitalServersFailure::InvalidValue);
    EXPECT_EQ(contents(path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Values, HospitalServersInvalid,
    ::testing::Values(
        Invalid{"PacsWithoutHost", [](HospitalServers& s) { s.pacs.host.clear(); }, HospitalField::PacsHost,
                "Host do PACS"},
        Invalid{"HostWithABlank", [](HospitalServers& s) { s.pacs.host = QStringLiteral("pacs hosp"); },
                HospitalField::PacsHost, "Host do PACS"},
        Invalid{"HostWithAnAccent", [](HospitalServers& s) { s.pacs.host = QStringLiteral("saúde.local"); },
                HospitalField::PacsHost, "Host do PACS"},
        Invalid{"HostLongerThanTheNetworkKeeps", [](HospitalServers& s) { s.pacs.host = QString(58, u'h'); },
                HospitalField::PacsHost, "Host do PACS"},
        Invalid{"PortZero", [](HospitalServers& s) { s.pacs.port = 0; }, HospitalField::PacsPort,
                "Porta do PACS"},
        Invalid{"PortAbove65535", [](HospitalServers& s) { s.pacs.port = 65536; }, HospitalField::PacsPort,
                "Porta do PACS"},
        Invalid{"PortThatIsNoNumber", [](HospitalServers& s) { s.pacs.port = -1; }, HospitalField::PacsPort,
                "Porta do PACS"},
        Invalid{"PacsWithoutAeTitle", [](HospitalServers& s) { s.pacs.calledAeTitle.clear(); },
                HospitalField::PacsAeTitle, "AE Title do PACS"},
        Invalid{"AeTitleOf17Characters",
                [](HospitalServers& s) { s.pacs.calledAeTitle = QStringLiteral("ABCDEFGHIJKLMNOPQ"); },
                HospitalField::PacsAeTitle, "AE Title do PACS"},
        Invalid{"AeTitleWithABackslash",
                [](HospitalServers& s) { s.pacs.calledAeTitle = QStringLiteral("HOSP\\PACS"); },
                HospitalField::PacsAeTitle, "AE Title do PACS"},
        Invalid{"StationWithoutAeTitle",
                [](HospitalServers& s) { s.pacs.callingAeTitle = QStringLiteral("  "); },
                HospitalField::LocalAeTitle, "AE Title desta estação"},
        Invalid{"StationAeTitleWithAnAccent",
                [](HospitalServers& s) { s.pacs.callingAeTitle = QStringLiteral("ECG_SALA_Ç"); },
                HospitalField::LocalAeTitle, "AE Title desta estação"},
        Invalid{"TimeoutZero", [](HospitalServers& s) { s.pacs.timeoutSeconds = 0; },
                HospitalField::TimeoutSeconds, "Tempo limite"},
        Invalid{"TimeoutAbove600", [](HospitalServers& s) { s.pacs.timeoutSeconds = 601; },
                HospitalField::TimeoutSeconds, "Tempo limite"},
        Invalid{"StationValuesCountWithoutAnyServer",
                [](HospitalServers& s) {
                    // Starting from the defaults means no server is in use, yet a zero timeout is
                    // still refused: the station's values are checked either way.
                    s = HospitalServers();
                    s.pacs.timeoutSeconds = 0;
                },
                HospitalField::TimeoutSeconds, "Tempo limite"},
        Invalid{"WorklistWithoutAeTitle", [](HospitalServers& s) { s.worklist.calledAeTitle.clear(); },
                HospitalField::WorklistAeTitle, "AE Title da lista de trabalho"},
        Invalid{"WorklistWithoutHost", [](HospitalServers& s) { s.worklist.host.clear(); },
                HospitalField::WorklistHost, "Host da lista de trabalho"},
        Invalid{"WorklistPortAbove65535", [](HospitalServers& s) { s.worklist.port = 70000; },
                HospitalField::WorklistPort, "Porta da lista de trabalho"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HospitalServersRights, OnlyMasterAndAdminLevelsEditTheServers)
{
    // Maintenance counts as an editing level alongside Admin and Master; Medico, Tecnico and lower
    // do not.
    const std::pair<ProfileLevel, bool> levels[] = {
        {ProfileLevel::None, false},      {ProfileLevel::OtherProfile, false}, {ProfileLevel::Tecnico, false},
        {ProfileLevel::Medico, false},    {ProfileLevel::Admin, true},         {ProfileLevel::Master, true},
        {ProfileLevel::Maintenance, true}};
    for (const auto& [level, may] : levels)
        EXPECT_EQ(mayEditHospitalServers(level), may) << int(level);
}

// "Testar conexão" with the fake network.
class ConnectionTest : public ::testing::Test
{
protected:
    // One application for the whole suite, created before any test pumps events.
    static void SetUpTestSuite() { ensureApplication(); }

    // Pumps events in 10 ms slices for up to 5 s and returns the final state of `done`, false on
    // timeout, so the caller can assert on it.
    template <typename Done>
    static bool waitFor(Done done)
    {
        QDeadlineTimer deadline(5000);
        while (!done() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return done();
    }

    // Runs one test to its end and gives how it ended.
    std::optional<ConnectionTestOutcome> run(HospitalServer server, const HospitalServers& typed)
    {
        std::optional<ConnectionTestOutcome> outcome;
        HospitalConnectionTest test(*m_runner);
        QObject::connect(&test, &HospitalConnectionTest::finished,
                         [&](const ConnectionTestOutcome& o) { outcome = o; });
        if (test.start(server, typed))
            return std::nullopt;
        waitFor([&] { return outcome.has_value(); });
        return outcome;
    }

    // Declared before m_runner so it is constructed first; the runner takes it at construction and
    // the test reads the calls it recorded.
    std::shared_ptr<FakeDicomNetwork> m_network = std::make_shared<FakeDicomNetwork>();
    std::unique_ptr<DicomNetworkRunner> m_runner = std::make_unique<DicomNetworkRunner>(m_network);
};

TEST_F(ConnectionTest, TheTypedValuesAreAskedAndASuccessIsSaid)
{
    HospitalServers typed = hospital();
    // The blanks typed around the host must not reach the network: the recorded call shows
    // 192.168.0.9.
    typed.pacs.host = QStringLiteral(" 192.168.0.9 ");
    const std::optional<ConnectionTestOutcome> pacs = run(HospitalServer::Pacs, typed);
    ASSERT_TRUE(pacs.has_value());
    EXPECT_TRUE(pacs->result);
    EXPECT_EQ(connectionTestText(*pacs),
              QStringLiteral(
                  "Conexão com o PACS HOSP_PACS (192.168.0.9:11112) bem-sucedida: o servidor respondeu."));

    const std::optional<ConnectionTestOutcome> worklist = run(HospitalServer::Worklist, typed);
    ASSERT_TRUE(worklist.has_value());
    EXPECT_TRUE(
        connectionTestText(*worklist).startsWith(QStringLiteral("Conexão com a lista de trabalho HOSP_MWL")));

    // One echo per run, in the order asked: PACS, then worklist.
    const std::vector<FakeDicomNetwork::Call> calls = m_network->calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].kind, FakeDicomNetwork::Call::Kind::Echo);
    EXPECT_EQ(calls[0].peer.host, QStringLiteral("192.168.0.9"));
    EXPECT_EQ(calls[0].peer.calledAeTitle, QStringLiteral("HOSP_PACS"));
    EXPECT_EQ(calls[0].peer.callingAeTitle, QStringLiteral("ECG_SALA2"));
    // The worklist server is asked with this station's title and the PACS section's timeout.
    EXPECT_EQ(calls[1].peer.host, QStringLiteral("10.0.0.5"));
    EXPECT_EQ(calls[1].peer.calledAeTitle, QStringLiteral("HOSP_MWL"));
    EXPECT_EQ(calls[1].peer.callingAeTitle, QStringLiteral("ECG_SALA2"));
    // The worklist's own timeout is left at its default; the 7 s comes from the PACS section.
    EXPECT_EQ(calls[1].peer.timeoutSeconds, 7);
}

TEST_F(ConnectionTest, AValueThatCannotBeUsedIsNamedAndNothingIsAsked)
{
    HospitalServers typed = hospital();
    // A zero port is refused for the worklist only; the PACS test that follows uses none of the
    // worklist values.
    typed.worklist.port = 0;
    HospitalConnectionTest test(*m_runner);
    const std::optional<InvalidField> invalid = test.start(HospitalServer::Worklist, typed);
    ASSERT_TRUE(invalid.has_value());
    EXPECT_EQ(invalid->field, HospitalField::WorklistPort);
    // A refused start leaves nothing running and asks nothing of the network.
    EXPECT_FALSE(test.running());
    // The PACS needs no worklist value.
    EXPECT_FALSE(test.start(HospitalServer::Pacs, typed).has_value());
    // Waits for the PACS echo to end so the count below sees its finished call.
    waitFor([&] { return !test.running(); });
    ASSERT_EQ(m_network->calls().size(), 1u);
    EXPECT_EQ(m_network->calls()[0].peer.calledAeTitle, QStringLiteral("HOSP_PACS"));
}

TEST_F(ConnectionTest, TheWindowsThreadGoesOnWhileTheServerIsSilentAndOneTestRunsAtATime)
{
    // hold keeps the fake's answer back until release, and the answer it will give is a timeout.
    m_network->hold();
    m_network->echoAnswer = {NetworkFailure::Timeout, QStringLiteral("A-ASSOCIATE-RQ")};
    HospitalConnectionTest test(*m_runner);
    std::vector<bool> running;
    std::optional<ConnectionTestOutcome> outcome;
    QObject::connect(&test, &HospitalConnectionTest::runningChanged, [&](bool on) { running.push_back(on); });
    QObject::connect(&test, &HospitalConnectionTest::finished,
                     [&](const ConnectionTestOutcome& o) { outcome = o; });

    ASSERT_FALSE(test.start(HospitalServer::Pacs, hospital()).has_value());
    EXPECT_TRUE(test.running());
    // runningChanged fired once, with true, as the test began.
    EXPECT_EQ(running, std::vector<bool>{true});
    // The runner reaches the fake while this thread keeps pumping events, showing the echo runs
    // off the window's thread.
    ASSERT_TRUE(waitFor([&] { return m_network->calls().size() == 1; }));
    // A second start while one runs is not refused as a value, but it never reaches the network:
    // only one call is recorded after release.
    ASSERT_FALSE(test.start(HospitalServer::Worklist, hospital()).has_value());
    EXPECT_FALSE(outcome.has_value());

    m_network->release();
    ASSERT_TRUE(waitFor([&] { return outcome.has_value(); }));
    // Exactly one change back to false, at the end of the only test.
    EXPECT_EQ(running, (std::vector<bool>{true, false}));
    EXPECT_EQ(m_network->calls().size(), 1u);
    EXPECT_EQ(outcome->result.reason(), NetworkFailure::Timeout);
    EXPECT_FALSE(test.running());
}

// Each failure of the network is told for what it is, naming what the user can check.
struct FailureText
{
    NetworkFailure failure;
    const char* detail;
    // Fragments that must appear in the text; the Timeout text uses hospital()'s 7 s.
    std::vector<const char*> says;
};

class ConnectionFailure : public ConnectionTest, public ::testing::WithParamInterface<FailureText>
{};

TEST_P(ConnectionFailure, IsToldByItsReason)
{
    // Set before run, so the fake answers the echo with this failure and detail.
    m_network->echoAnswer = {GetParam().failure, QString::fromUtf8(GetParam().detail)};
    const std::optional<ConnectionTestOutcome> outcome = run(HospitalServer::Pacs, hospital());
    ASSERT_TRUE(outcome.has_value());
    ASSERT_FALSE(outcome->result);
    const QString text = connectionTestText(*outcome);
    // Every failure text opens with the same heading, whatever the reason.
    EXPECT_TRUE(text.startsWith(QStringLiteral("Falha na conexão com o PACS."))) << text.toStdString();
    for (const char* fragment : GetParam().says)
        EXPECT_TRUE(text.contains(QString::fromUtf8(fragment)))
            << text.toStdString() << " lacks " << fragment;
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, ConnectionFailure,
    ::testing::Values(
        FailureText{NetworkFailure::HostNotFound,
                    "Name or service not known",
                    {"\"pacs.hospital.local\" não foi encontrado"}},
        FailureText{NetworkFailure::ConnectionRefused,
                    "Connection refused",
                    {"Nenhum servidor DICOM responde em pacs.hospital.local:11112"}},
        FailureText{NetworkFailure::Timeout, "A-ASSOCIATE-RQ", {"não respondeu em 7 s"}},
        FailureText{NetworkFailure::CalledAeTitleRejected, "", {"não reconhece o título AE \"HOSP_PACS\""}},
        FailureText{NetworkFailure::CallingAeTitleRejected, "", {"título AE desta estação \"ECG_SALA2\""}},
        FailureText{
            NetworkFailure::AssociationRejected, "no reason given", {"recusou a conexão (no reason given)"}},
        FailureText{NetworkFailure::ServiceNotAccepted, "Verification", {"não aceita este serviço"}},
        FailureText{NetworkFailure::PeerFailure, "0xC000", {"respondeu com falha: 0xC000"}},
        FailureText{NetworkFailure::ConnectionLost, "A-ABORT", {"foi interrompida (A-ABORT)"}},
        FailureText{NetworkFailure::BadResponse, "not DICOM", {"resposta inválida (not DICOM)"}}));

// The worklist's longest wait is the PACS section's 7 s, not the worklist's 10 s default, as the
// text shows.
TEST(ConnectionTestTexts, TheTestUnderWayIsShownWithItsLongestWait)
{
    EXPECT_EQ(
        connectionTestRunningText(HospitalServer::Worklist, hospital().peer(HospitalServer::Worklist)),
        QStringLiteral("Testando a conexão com a lista de trabalho HOSP_MWL (10.0.0.5:104)... até 7 s."));
}

} // namespace
} // namespace quorvex
