#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Runs the built quorvex-cli (its path comes from the build as QUORVEX_CLI_PATH) for tests.
namespace quorvex::testing {

struct CliRun
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

inline CliRun runCli(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(QUORVEX_CLI_PATH), args);
    EXPECT_TRUE(p.waitForFinished(60000)) << "quorvex-cli did not finish";
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

// Writes bytes to a file of the folder and gives its path.
inline QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

} // namespace quorvex::testing
