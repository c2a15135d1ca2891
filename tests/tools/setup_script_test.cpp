/*
 * Runs the Debian set-up script under bash with a temporary folder of shell scripts put on PATH
 * for apt-get, sudo, dpkg-query and id, so each run records the package commands it would issue
 * instead of changing the machine. Stubs owns that folder, which is also STATE. apt-get and sudo
 * append lines to STATE/calls, and a successful install creates STATE/installed, which later
 * dpkg-query answers read. Each test builds a Stubs, shapes the machine with fakeSystem, stub or
 * removeSudo, then calls run and checks the exit code, the recorded calls and the output.
 */
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Built at compile time from QUORVEX_SOURCE_DIR, so the script checked is the one in the source
// tree.
const QString kScript = QStringLiteral(QUORVEX_SOURCE_DIR "/scripts/setup-debian.sh");

struct ScriptRun
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    // Empty when no script wrote a line, because run reads the file only if it can be opened.
    QByteArray calls; // apt-get and sudo, one line each
};

// A folder of stand-ins for the system's commands; apt-get and sudo only note that they ran.
class Stubs
{
public:
    // apt-get and sudo are written for every Stubs. apt-get install creates the installed marker
    // unless PROVIDES_ONLY is set. sudo logs itself and then execs its arguments, so a wrapped
    // apt-get still runs and logs its own line.
    Stubs()
    {
        write(QStringLiteral("apt-get"),
              "echo \"apt-get $*\" >> \"$STATE/calls\"\n"
              "[ \"$1\" = install ] && [ -z \"$PROVIDES_ONLY\" ] && : > \"$STATE/installed\"\n"
              "exit 0\n");
        write(QStringLiteral("sudo"), "echo sudo >> \"$STATE/calls\"\nexec \"$@\"\n");
    }
    // dpkg-query and id too, for a system where `missing` is not installed and the user is `uid`.
    void fakeSystem(const char* missing, int uid)
    {
        // Only the missing name fails, and only until an install has created the marker. For
        // example, with libsodium-dev the first query exits 1, apt-get install creates
        // STATE/installed, and every later query prints the installed status. Any other name reads
        // as installed at once.
        write(QStringLiteral("dpkg-query"), QByteArray("[ \"$3\" = ") + missing +
                                                " ] && [ ! -e \"$STATE/installed\" ] && exit 1\n"
                                                "printf 'install ok installed'\n");
        // A uid of 0 is root; any other value is a user who needs sudo.
        write(QStringLiteral("id"), "echo " + QByteArray::number(uid) + "\n");
        // Linked in from /usr/bin so that grep is still found when run makes this folder the whole
        // PATH.
        QFile::link(QStringLiteral("/usr/bin/grep"), dir.filePath(QStringLiteral("grep")));
    }
    void removeSudo() { QFile::remove(dir.filePath(QStringLiteral("sudo"))); }
    // A command that only notes that it ran, with its arguments.
    void stub(const QString& name) { write(name, "echo \"" + name.toUtf8() + " $*\" >> \"$STATE/calls\"\n"); }

    // With systemPath true the folder goes before the inherited PATH, so real tools stay
    // reachable; with false the folder is the whole PATH. A timeout past 60 s fails the test but
    // still returns whatever was captured.
    ScriptRun run(bool systemPath, bool providesOnly = false, const QStringList& args = {}) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PATH"),
                   systemPath ? dir.path() + QLatin1Char(':') + env.value(QStringLiteral("PATH"))
                              : dir.path());
        env.insert(QStringLiteral("STATE"), dir.path());
        if (providesOnly)
            env.insert(QStringLiteral("PROVIDES_ONLY"), QStringLiteral("1"));
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("/bin/bash"), QStringList{kScript} + args);
        EXPECT_TRUE(p.waitForFinished(60000));
        QFile calls(dir.filePath(QStringLiteral("calls")));
        return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError(),
                calls.open(QIODevice::ReadOnly) ? calls.readAll() : QByteArray()};
    }

private:
    // If the open fails, ASSERT_TRUE returns from write only, not from the test that called it.
    void write(const QString& name, const QByteArray& body)
    {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n" + body);
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                         QFile::ExeOther);
    }

    // Deleted with the Stubs, so calls and the installed marker never carry over between tests.
    QTemporaryDir dir;
};

TEST(SetupScript, ASecondRunOnThisMachineDoesNothing)
{
    // The test command runs the set-up first: now every package it names must show as installed.
    const ScriptRun r = Stubs().run(true);
    EXPECT_EQ(r.exitCode, 0);
    // With the real dpkg-query on PATH, any package the script lists that is absent here would
    // have put an apt-get line in calls.
    EXPECT_EQ(r.calls, QByteArray()) << "the set-up would install again";
    EXPECT_EQ(r.out + r.err, QByteArray());
}

TEST(SetupScript, InstallsWhatIsMissingAndChecksItArrived)
{
    Stubs stubs;
    stubs.fakeSystem("libsodium-dev", 0);
    ScriptRun r = stubs.run(false);
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    // As root no sudo line appears: update runs first, then the install of the one missing name.
    EXPECT_EQ(r.calls, QByteArray("apt-get update -qq\n"
                                  "apt-get install -y -qq --no-install-recommends libsodium-dev\n"));
    // The same folder is reused, so calls still holds the first run's two lines, and the marker
    // makes the package read as installed.
    r = stubs.run(false);
    EXPECT_EQ(r.calls.count('\n'), 2); // nothing more the second time
    EXPECT_EQ(r.out + r.err, QByteArray());
}

TEST(SetupScript, ThePacsThatDebianStartsWithOrthancIsStoppedAndDisabled)
{
    // The tests start an Orthanc of their own on the loopback; the system's would listen on every
    // interface.
    Stubs stubs;
    stubs.fakeSystem("orthanc", 0);
    stubs.stub(QStringLiteral("systemctl"));
    ScriptRun r = stubs.run(false);
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    // The systemctl line comes from the script that stub wrote.
    EXPECT_EQ(r.calls, QByteArray("apt-get update -qq\n"
                                  "apt-get install -y -qq --no-install-recommends orthanc\n"
                                  "systemctl disable --now orthanc.service\n"));
    r = stubs.run(false);
    EXPECT_EQ(r.calls.count('\n'), 3); // nothing more the second time
}

TEST(SetupScript, ANameThatNoPackageCarriesIsAnError)
{
    Stubs stubs;
    stubs.fakeSystem("qt6-serialport-dev", 0);
    // With PROVIDES_ONLY no marker is written, so the package still reads as missing after the
    // install. The script must then exit 1 and name the package.
    const ScriptRun r = stubs.run(false, true);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("qt6-serialport-dev")) << r.err.constData();
}

TEST(SetupScript, AUserWithoutSudoIsToldWhatToInstall)
{
    Stubs stubs;
    stubs.fakeSystem("qt6-translations-l10n", 1000);
    // PATH is only the folder, so once sudo is removed a non-root user has no sudo at all.
    stubs.removeSudo();
    const ScriptRun r = stubs.run(false);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.calls, QByteArray());
    EXPECT_TRUE(r.err.contains("apt-get install qt6-translations-l10n")) << r.err.constData();
}

// The program alone (scripts/run) installs what builds and runs it, not the test tools.
struct ListCase
{
    const char* missing;
    const char* list; // the script's argument; empty for none
    // Whether the apt-get install line for missing is expected in calls.
    bool installs;
};

class SetupScriptLists : public ::testing::TestWithParam<ListCase>
{};

TEST_P(SetupScriptLists, InstallOnlyWhatTheCommandNeeds)
{
    const ListCase c = GetParam();
    Stubs stubs;
    stubs.fakeSystem(c.missing, 0);
    // An empty list runs the script with no argument, not with an empty one.
    const QStringList args = *c.list ? QStringList{QString::fromLatin1(c.list)} : QStringList{};
    const ScriptRun r = stubs.run(false, false, args);
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    const QByteArray install = QByteArray("apt-get install -y -qq --no-install-recommends ") + c.missing;
    EXPECT_EQ(r.calls.contains(install), c.installs) << r.calls.constData();
}

// With run, the test-only packages postgresql, libgtest-dev and xvfb are left out, while
// libdcmtk-dev, lld and qt6-base-dev are installed. With test, or with no argument, they are
// installed.
INSTANTIATE_TEST_SUITE_P(
    Packages, SetupScriptLists,
    ::testing::Values(ListCase{"postgresql", "run", false}, ListCase{"libgtest-dev", "run", false},
                      ListCase{"xvfb", "run", false}, ListCase{"libdcmtk-dev", "run", true},
                      ListCase{"lld", "run", true}, ListCase{"qt6-base-dev", "run", true},
                      ListCase{"postgresql", "test", true}, ListCase{"postgresql", "", true},
                      ListCase{"lld", "", true}));

TEST(SetupScript, AnUnknownListIsRefused)
{
    Stubs stubs;
    stubs.fakeSystem("postgresql", 0);
    const ScriptRun r = stubs.run(false, false, {QStringLiteral("everything")});
    // Exit 2, not the 1 of a failed install, and nothing is called before the refusal.
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.calls, QByteArray());
    EXPECT_TRUE(r.err.contains("run|test")) << r.err.constData();
}

} // namespace
