// Start-up of the program: the time from starting the process to the first paint of the main
// window and of the login window, under the offscreen platform. The program is started with
// QUORVEX_STARTUP_PROBE set, reports each first paint on its standard output and leaves after the
// login window's; the times are taken here as the lines arrive. The login window opens through
// `tmLogin`, one second after the main window is built: `startup_work_ms` is the login time less
// that second, the work the program does itself.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr double kLoginTimerMs = 1000.0;
constexpr int kTimeoutMs = 20000;

struct StartupTimes
{
    double mainPaintMs = -1;
    double loginPaintMs = -1;
};

StartupTimes startOnce(const QTemporaryDir& home)
{
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QUORVEX_STARTUP_PROBE"), QStringLiteral("1"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.remove(QStringLiteral("QUORVEX_EXTRA_PORTS"));
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(home.path());
    program.setProcessChannelMode(QProcess::SeparateChannels);

    StartupTimes times;
    QElapsedTimer clock;
    clock.start();
    program.start(QStringLiteral(QUORVEX_EXECUTABLE), {});
    QByteArray pending;
    while (times.loginPaintMs < 0 && clock.elapsed() < kTimeoutMs) {
        if (!program.waitForReadyRead(kTimeoutMs))
            break;
        const double now = double(clock.nsecsElapsed()) / 1e6;
        pending += program.readAllStandardOutput();
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(end).trimmed();
            pending.remove(0, end + 1);
            if (line == "main-window-painted")
                times.mainPaintMs = now;
            else if (line == "login-painted")
                times.loginPaintMs = now;
        }
    }
    if (!program.waitForFinished(kTimeoutMs))
        program.kill();
    return times;
}

void BM_StartupToLoginPaint(benchmark::State& state)
{
    QTemporaryDir home;
    StartupTimes last;
    for (auto _ : state) {
        last = startOnce(home);
        if (last.loginPaintMs < 0) {
            state.SkipWithError("the program did not paint its login window");
            break;
        }
        state.SetIterationTime(last.loginPaintMs / 1000.0);
    }
    state.counters["main_paint_ms"] = last.mainPaintMs;
    state.counters["login_paint_ms"] = last.loginPaintMs;
    state.counters["startup_work_ms"] = last.loginPaintMs - kLoginTimerMs;
}
BENCHMARK(BM_StartupToLoginPaint)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
