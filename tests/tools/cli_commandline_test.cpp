#include "support/clirun.h"

#include <gtest/gtest.h>

namespace quorvex {
namespace {

using testing::CliRun;
using testing::runCli;

const char* const kCommands[] = {"checksum", "crv-info", "decode",       "measure",
                                 "import",   "export",   "hash-password"};

TEST(CliCommandLine, EveryCommandDescribesItselfOnHelp)
{
    for (const char* command : kCommands) {
        for (const char* help : {"--help", "-h"}) {
            const CliRun run = runCli({QString::fromLatin1(command), QString::fromLatin1(help)});
            EXPECT_EQ(run.exitCode, 0) << command;
            EXPECT_TRUE(run.err.isEmpty()) << command << ": " << run.err.toStdString();
            EXPECT_TRUE(run.out.startsWith("usage: quorvex-cli " + QByteArray(command) + ' '))
                << run.out.toStdString();
            EXPECT_TRUE(run.out.contains("--help")) << command;
        }
    }
    const CliRun all = runCli({QStringLiteral("--help")});
    EXPECT_EQ(all.exitCode, 0);
    for (const char* command : kCommands)
        EXPECT_TRUE(all.out.contains("\n  quorvex-cli " + QByteArray(command) + ' ')) << command;
}

TEST(CliCommandLine, ArgumentsThatDoNotFitGiveTheUsageAndStatusTwo)
{
    const struct
    {
        QStringList args;
        const char* usage;
    } cases[] = {
        {{}, "usage: quorvex-cli COMMAND"},
        {{QStringLiteral("nonsense")}, "usage: quorvex-cli COMMAND"},
        {{QStringLiteral("checksum")}, "usage: quorvex-cli checksum FILE"},
        {{QStringLiteral("checksum"), QStringLiteral("a"), QStringLiteral("b")},
         "usage: quorvex-cli checksum FILE"},
        {{QStringLiteral("crv-info"), QStringLiteral("--tilde"), QStringLiteral("a.crv")},
         "usage: quorvex-cli crv-info FILE.crv"},
        {{QStringLiteral("measure"), QStringLiteral("--tilde")},
         "usage: quorvex-cli measure [--tilde] FILE.crv"},
        {{QStringLiteral("import")}, "usage: quorvex-cli import [--yes|--no]"},
        {{QStringLiteral("import"), QStringLiteral("--bogus"), QStringLiteral("a.crv")},
         "usage: quorvex-cli import [--yes|--no]"},
        {{QStringLiteral("import"), QStringLiteral("a.crv"), QStringLiteral("--database")},
         "usage: quorvex-cli import [--yes|--no]"},
        {{QStringLiteral("export"), QStringLiteral("202400001"), QStringLiteral("out.crv")},
         "usage: quorvex-cli export [--database FILE] --patient NAME"},
        {{QStringLiteral("export"), QStringLiteral("--patient"), QString(), QStringLiteral("202400001"),
          QStringLiteral("out.crv")},
         "usage: quorvex-cli export [--database FILE] --patient NAME"},
        {{QStringLiteral("export"), QStringLiteral("--patient"), QStringLiteral("Ana"),
          QStringLiteral("202400001")},
         "usage: quorvex-cli export [--database FILE] --patient NAME"},
        {{QStringLiteral("hash-password"), QStringLiteral("senha")}, "usage: quorvex-cli hash-password"},
    };
    for (const auto& c : cases) {
        const CliRun run = runCli(c.args);
        EXPECT_EQ(run.exitCode, 2) << c.args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(run.err.startsWith(c.usage)) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << c.args.join(QLatin1Char(' ')).toStdString();
    }
}

} // namespace
} // namespace quorvex
