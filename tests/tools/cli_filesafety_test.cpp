// The commands that write patient files (`convert`, `export`, `report`) write them as the program
// does: for the user alone, never through a symbolic link at the name, and when the write fails
// (the file-size limit, as a full disk) they say why, exit 1 and leave an earlier file as it was.
#include "report/sampleexam.h"
#include "support/clirun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvex {
namespace {

using testing::CliRun;

const QString kPatient = QStringLiteral("Maria Aparecida dos Santos");
const QString kExamNumber = QStringLiteral("202500042");

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct stat statOf(const QString& path)
{
    struct stat st
    {};
    st.st_mode = 0;
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}

bool isLink(const QString& path)
{
    return S_ISLNK(statOf(path).st_mode);
}

mode_t modeOf(const QString& path)
{
    return statOf(path).st_mode & 07777;
}

void makeLink(const QString& target, const QString& link)
{
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);
}

void setMode(const QString& path, mode_t mode)
{
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString();
}

// Where a command finds its input and writes its output.
struct Places
{
    QString exam;     // the sample exam file
    QString database; // holding the sample exam
    QString folder;   // where the output goes
};

// One command that writes a patient file the user names.
struct WritingCommand
{
    const char* name;
    QStringList (*arguments)(const Places& p, const QString& out);
    bool needsDatabase;
    // The file written inside the output folder.
    const char* output;
};

void PrintTo(const WritingCommand& c, std::ostream* os)
{
    *os << c.name;
}

const WritingCommand kCommands[] = {
    {"convert_dicom",
     [](const Places& p, const QString& out) {
         return QStringList{QStringLiteral("convert"), QStringLiteral("--to"), QStringLiteral("dicom"),
                            p.exam, out};
     },
     false, "saida.dcm"},
    {"convert_edf",
     [](const Places& p, const QString& out) {
         return QStringList{QStringLiteral("convert"), QStringLiteral("--to"), QStringLiteral("edf"), p.exam,
                            out};
     },
     false, "saida.edf"},
    {"export",
     [](const Places& p, const QString& out) {
         return QStringList{QStringLiteral("export"),
                            QStringLiteral("--database"),
                            p.database,
                            QStringLiteral("--patient"),
                            kPatient,
                            kExamNumber,
                            out};
     },
     true, "saida.crv"},
#ifdef QUORVEX_CLI_REPORT
    {"report",
     [](const Places& p, const QString& out) {
         return QStringList{QStringLiteral("report"), p.exam, out};
     },
     false, "saida.pdf"},
    // Named by the program's rule inside the folder: the name a link can be planted at in advance.
    {"report_into",
     [](const Places& p, const QString&) {
         return QStringList{QStringLiteral("report"), QStringLiteral("--into"), p.folder, p.exam};
     },
     false, "202500042Maria Aparecida dos Santos.pdf"},
#endif
};

std::string commandName(const ::testing::TestParamInfo<WritingCommand>& info)
{
    return info.param.name;
}

// Runs quorvex-cli as another account (the child changes its group and user before it starts).
CliRun runCliAs(uid_t uid, gid_t gid, const QString& home, const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
    p.setProcessEnvironment(env);
    p.setChildProcessModifier([uid, gid] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
            ::_exit(126);
    });
    p.start(QStringLiteral(QUORVEX_CLI_PATH), args);
    EXPECT_TRUE(p.waitForFinished(60000)) << "quorvex-cli did not finish";
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

// A numeric account that no one on the machine has: a throwaway user for the test.
uid_t unusedId(uid_t from)
{
    for (uid_t id = from; id < from + 1000; ++id)
        if (::getpwuid(id) == nullptr && ::getgrgid(id) == nullptr)
            return id;
    return 0;
}

class CliFileSafety : public ::testing::TestWithParam<WritingCommand>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Other accounts pass through the test's folders.
        setMode(m_dir.path(), 0755);
        m_places.exam = testing::writeFile(m_dir, QStringLiteral("exame.crv"), testing::sampleExamFile());
        setMode(m_places.exam, 0644);
        m_places.folder = m_dir.filePath(QStringLiteral("saida"));
        ASSERT_TRUE(QDir().mkpath(m_places.folder));
        if (GetParam().needsDatabase) {
            m_places.database = m_dir.filePath(QStringLiteral("Quorvex.db"));
            const CliRun imported =
                testing::runCli({QStringLiteral("import"), QStringLiteral("--create"),
                                 QStringLiteral("--database"), m_places.database, m_places.exam});
            ASSERT_EQ(imported.exitCode, 0) << imported.err.toStdString();
        }
    }

    QString out() const { return QDir(m_places.folder).filePath(QString::fromUtf8(GetParam().output)); }
    QStringList arguments() const { return GetParam().arguments(m_places, out()); }

    QTemporaryDir m_dir;
    Places m_places;
};

// A link at the output's name, to a file elsewhere or to nothing, is replaced by the new file: the
// file it points at is neither written, nor made, nor has its mode changed.
TEST_P(CliFileSafety, ALinkAtTheOutputIsReplacedNeverFollowed)
{
    const QString elsewhere = m_dir.filePath(QStringLiteral("fora"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const QString victim = testing::writeFile(m_dir, QStringLiteral("fora/importante.txt"), "do not touch");
    setMode(victim, 0644);
    const QString nothing = QDir(elsewhere).filePath(QStringLiteral("novo.txt"));

    for (const QString& target : {victim, nothing}) {
        QFile::remove(out());
        makeLink(target, out());
        const CliRun run = testing::runCli(arguments());
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_FALSE(isLink(out())) << "the link was replaced by the file";
        EXPECT_GT(bytesOf(out()).size(), 1000);
        EXPECT_EQ(modeOf(out()), mode_t(0600));
        EXPECT_EQ(bytesOf(victim), QByteArray("do not touch"));
        EXPECT_EQ(modeOf(victim), mode_t(0644));
        EXPECT_FALSE(QFileInfo::exists(nothing)) << "a dangling link's target was created";
    }
}

// Patient data in every format is for the user alone, whatever the umask lets others read.
TEST_P(CliFileSafety, TheOutputIsReadableByTheUserAlone)
{
    const CliRun run = testing::runCli(arguments());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(modeOf(out()), mode_t(0600));
}

// A write that passes the file-size limit (the kernel's SIGXFSZ left as it comes, or ignored, as a
// full disk behaves) is told with its reason; an earlier file of that name stays as it was.
TEST_P(CliFileSafety, AWriteCutShortByTheSizeLimitIsToldAndKeepsTheEarlierFile)
{
    const QString earlier = testing::writeFile(
        m_dir, QStringLiteral("saida/") + QString::fromUtf8(GetParam().output), "earlier file");
    // Files may grow to 36 KiB: enough for the database's shared memory, not for the output.
    for (const char* signal : {"", "trap '' XFSZ; "}) {
        QProcess limited;
        limited.start(
            QStringLiteral("/bin/sh"),
            QStringList{QStringLiteral("-c"),
                        QString::fromLatin1(signal) + QStringLiteral("ulimit -f 72; exec \"$0\" \"$@\""),
                        QStringLiteral(QUORVEX_CLI_PATH)} +
                arguments());
        ASSERT_TRUE(limited.waitForFinished(60000));
        const QString err = QString::fromUtf8(limited.readAllStandardError());
        EXPECT_EQ(limited.exitStatus(), QProcess::NormalExit) << signal << "the command was killed";
        EXPECT_EQ(limited.exitCode(), 1) << signal << err.toStdString();
        EXPECT_TRUE(err.contains(QLatin1String("File too large"))) << signal << err.toStdString();
        EXPECT_FALSE(err.contains(QLatin1String("Unknown error"))) << signal << err.toStdString();
        EXPECT_EQ(bytesOf(earlier), QByteArray("earlier file")) << signal;
        EXPECT_EQ(QDir(m_places.folder).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QString::fromUtf8(GetParam().output)})
            << signal << "no partial file is left behind";
    }
}

// In a folder every account may write to (sticky, as /tmp), an unprivileged user's own link at the
// output's name is replaced; a link another account planted there is refused by the system: the
// command says so, exits 1, and the file the link points at stays as it was.
TEST_P(CliFileSafety, InAStickySharedFolderAnotherUsersLinkIsRefusedAndOnesOwnReplaced)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "planting another account's link and running as an unprivileged user needs root; "
                        "the link replaced as the user is shown by ALinkAtTheOutputIsReplacedNeverFollowed";
    const uid_t user = unusedId(61000);
    const uid_t intruder = unusedId(user + 1);
    ASSERT_NE(user, 0u);
    ASSERT_NE(intruder, 0u);

    // The user's own folder, and in it the file an intruder would like to see replaced.
    const QString home = m_dir.filePath(QStringLiteral("usuario"));
    ASSERT_TRUE(QDir().mkpath(home));
    ASSERT_EQ(::chown(QFile::encodeName(home).constData(), user, user), 0);
    setMode(home, 0700);
    const QString victim = QDir(home).filePath(QStringLiteral("importante.txt"));
    testing::writeFile(m_dir, QStringLiteral("usuario/importante.txt"), "do not touch");
    ASSERT_EQ(::chown(QFile::encodeName(victim).constData(), user, user), 0);
    setMode(victim, 0644);

    // The user's own database.
    if (GetParam().needsDatabase) {
        const QString own = QDir(home).filePath(QStringLiteral("Quorvex.db"));
        ASSERT_TRUE(QFile::rename(m_places.database, own));
        ASSERT_EQ(::chown(QFile::encodeName(own).constData(), user, user), 0);
        m_places.database = own;
    }

    // The shared folder.
    setMode(m_places.folder, 01777);

    // The intruder's link.
    makeLink(victim, out());
    ASSERT_EQ(::lchown(QFile::encodeName(out()).constData(), intruder, intruder), 0);
    const CliRun refused = runCliAs(user, user, home, arguments());
    EXPECT_EQ(refused.exitCode, 1) << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains("Operation not permitted")) << refused.err.toStdString();
    EXPECT_EQ(bytesOf(victim), QByteArray("do not touch"));
    EXPECT_EQ(modeOf(victim), mode_t(0644));
    EXPECT_TRUE(isLink(out())) << "the intruder's link stays; nothing was written through it";
    EXPECT_EQ(QDir(m_places.folder).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList{QString::fromUtf8(GetParam().output)})
        << "no new file is left behind";

    // The user's own link, dangling.
    ASSERT_TRUE(QFile::remove(out()));
    const QString nothing = QDir(home).filePath(QStringLiteral("novo.txt"));
    makeLink(nothing, out());
    ASSERT_EQ(::lchown(QFile::encodeName(out()).constData(), user, user), 0);
    const CliRun replaced = runCliAs(user, user, home, arguments());
    ASSERT_EQ(replaced.exitCode, 0) << replaced.err.toStdString();
    EXPECT_FALSE(isLink(out()));
    EXPECT_EQ(statOf(out()).st_uid, user);
    EXPECT_EQ(modeOf(out()), mode_t(0600));
    EXPECT_FALSE(QFileInfo::exists(nothing));
}

INSTANTIATE_TEST_SUITE_P(Commands, CliFileSafety, ::testing::ValuesIn(kCommands), commandName);

} // namespace
} // namespace quorvex
