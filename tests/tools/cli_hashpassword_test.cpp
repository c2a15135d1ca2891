/*
 * Runs the command-line program's hash-password command as a child process and checks what it
 * prints against PasswordHash. hashPassword feeds the given bytes to standard input and closes it,
 * then gathers the exit code and both output streams into a CliRun, which each test inspects. The
 * tests cover line endings, a fresh salt per run, UTF-8 input, the installed cost parameters and
 * refusals.
 */
#include "support/clirun.h"
#include "users/passwordhash.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace quorvex {
namespace {

using testing::CliRun;

// Runs `quorvex-cli hash-password` with the bytes on its standard input.
CliRun hashPassword(const QByteArray& input, const QStringList& extra = {})
{
    QProcess p;
    p.start(QStringLiteral(QUORVEX_CLI_PATH), QStringList{QStringLiteral("hash-password")} + extra);
    p.write(input);
    // Closing the write channel signals end of input; the empty-input refusal case has no other
    // way for its input to end.
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(60000)) << "quorvex-cli did not finish";
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

TEST(CliHashPassword, PrintsTheSettingsValueForThePasswordOnStandardInput)
{
    for (const QByteArray& input : {QByteArray("Nova senha\n"), QByteArray("Nova senha\r\n"),
                                    QByteArray("Nova senha"), QByteArray("Nova senha\nsegunda linha\n")}) {
        const CliRun run = hashPassword(input);
        ASSERT_EQ(run.exitCode, 0) << run.err.constData();
        ASSERT_TRUE(run.out.endsWith('\n'));
        const QByteArray value = run.out.chopped(1);
        EXPECT_TRUE(PasswordHash::isHash(value)) << value.constData();
        // Every input must verify against "Nova senha", including "Nova senha\nsegunda linha\n",
        // so only the first line is taken and a trailing CR or LF is dropped.
        EXPECT_TRUE(PasswordHash::verify(value, QStringLiteral("Nova senha"))) << input.constData();
        // The password itself must never appear in what is printed.
        EXPECT_FALSE(run.out.contains("senha"));
    }
    // A fresh salt each time.
    EXPECT_NE(hashPassword("abc\n").out, hashPassword("abc\n").out);
    // Letters beyond ASCII are taken as UTF-8.
    EXPECT_TRUE(PasswordHash::verify(hashPassword("Coração\n").out.chopped(1), QString::fromUtf8("Coração")));
}

// The installed program hashes at the interactive cost (64 MiB, two passes), not at the tests' small one.
TEST(CliHashPassword, HashesAtTheInstalledProgramsCost)
{
    const CliRun run = hashPassword("Nova senha\n");
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    EXPECT_TRUE(run.out.startsWith("$argon2id$v=19$m=65536,t=2,p=1$")) << run.out.constData();
    EXPECT_FALSE(PasswordHash::needsRehash(run.out.chopped(1)));
}

TEST(CliHashPassword, RefusesAnEmptyPasswordAndArguments)
{
    for (const QByteArray& input : {QByteArray(), QByteArray("\n"), QByteArray("\r\n")}) {
        const CliRun run = hashPassword(input);
        EXPECT_EQ(run.exitCode, 1) << input.constData();
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_FALSE(run.err.isEmpty());
    }
    // An extra positional argument exits with 2, distinct from the 1 given for an empty password.
    EXPECT_EQ(hashPassword("abc\n", {QStringLiteral("abc")}).exitCode, 2);
}

} // namespace
} // namespace quorvex
