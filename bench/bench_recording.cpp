// What a recording costs the whole program: the real main window (offscreen platform, or the one
// QT_QPA_PLATFORM names) records from the simulated device on a pseudo-terminal, with the real
// serial port and the real device list (the system's ports and the pseudo-terminal's link), for a
// fixed time. Figures, over the measured stretch after the link was confirmed:
//   cpu_pct          CPU time of all the program's threads (getrusage, user and system) per second
//                    of recording, in percent of one core (target: at most 1 %);
//   rss_start_mb     resident memory when the measured stretch starts, rss_end_mb when it ends,
//   rss_max_mb       and the largest seen in between (sampled every 10 s): memory stays flat;
//   syscalls_per_s   system calls of every thread (the kernel's syscall tracepoint; reported only
//                    where the benchmark may open it, as root or with perf_event_paranoid -1);
//   rw_calls_per_s   read- and write-type system calls (/proc/self/io, always available);
//   switches_per_s   context switches of every thread (getrusage): how often the program wakes;
//   blocks_per_s     blocks of ten columns the live sweep drew (12 a second when nothing is lost);
//   threads, open_files at the end.
// The default stretch is 30 s; --recording_seconds=900 gives the 15-minute figure of the README.
#include "app/application.h"
#include "app/mainwindow.h"
#include "fakes/fakemessagesink.h"
#include "platform/qt/qtclock.h"
#include "platform/qt/qtserialdevicelist.h"
#include "platform/qt/qtserialport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <linux/perf_event.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace quorvex {
namespace {

constexpr int kDefaultSeconds = 30;
constexpr int kWarmUpMs = 3000;
constexpr int kLinkTimeoutMs = 20000;
constexpr int kMemorySampleMs = 10000;

int g_recordingSeconds = kDefaultSeconds;
QString g_link;

// System calls of this process and every thread it starts afterwards, counted by the kernel.
class SyscallCounter
{
public:
    SyscallCounter()
    {
        for (const char* root : {"/sys/kernel/tracing", "/sys/kernel/debug/tracing"}) {
            std::ifstream idFile(std::string(root) + "/events/raw_syscalls/sys_enter/id");
            long long id = -1;
            if (!(idFile >> id))
                continue;
            perf_event_attr attr{};
            attr.type = PERF_TYPE_TRACEPOINT;
            attr.size = sizeof(attr);
            attr.config = std::uint64_t(id);
            attr.inherit = 1;
            m_fd = int(::syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0));
            if (m_fd >= 0)
                return;
        }
    }
    ~SyscallCounter()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    SyscallCounter(const SyscallCounter&) = delete;
    SyscallCounter& operator=(const SyscallCounter&) = delete;

    bool available() const { return m_fd >= 0; }
    long long count() const
    {
        long long n = 0;
        if (m_fd < 0 || ::read(m_fd, &n, sizeof(n)) != sizeof(n))
            return -1;
        return n;
    }

private:
    int m_fd = -1;
};

SyscallCounter* g_syscalls = nullptr;

struct Sample
{
    double cpuSeconds = 0;
    long long switches = 0;
    long long syscalls = -1;
    long long rwCalls = 0;
    double residentMb = 0;
    qint64 atNs = 0;
};

double residentMb()
{
    std::ifstream statm("/proc/self/statm");
    long long pages = 0;
    long long resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

long long readWriteCalls()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0;
    long long total = 0;
    while (io >> key >> value) {
        if (key == "syscr:" || key == "syscw:")
            total += value;
    }
    return total;
}

int entriesIn(const char* folder)
{
    return int(QDir(QString::fromLatin1(folder)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
}

Sample sampleNow(const QElapsedTimer& wall)
{
    Sample s;
    rusage r{};
    ::getrusage(RUSAGE_SELF, &r);
    s.cpuSeconds =
        double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) + double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
    s.switches = r.ru_nvcsw + r.ru_nivcsw;
    s.syscalls = g_syscalls ? g_syscalls->count() : -1;
    s.rwCalls = readWriteCalls();
    s.residentMb = residentMb();
    s.atNs = wall.nsecsElapsed();
    return s;
}

// Processes events until the condition holds or the time is up.
template <typename Condition>
bool waitFor(Condition condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    QtClock clock;
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        clock.wait(20);
    }
    return true;
}

void BM_RecordingFromTheSimulatedDevice(benchmark::State& state)
{
    QTemporaryDir home;
    for (auto _ : state) {
        // The program as main() puts it together: the system's ports and the extra link.
        QtSerialDeviceList devices(QtSerialDeviceList::parseExtraPorts(g_link));
        QtSerialPort port;
        QtClock clock;
        FakeMessageSink messages;
        MainWindow window(devices, port, clock, SettingsFile(home.filePath(QStringLiteral("Quorvex.INI"))),
                          messages);
        window.show();
        long long blocks = 0;
        QObject::connect(&window.session(), &AcquisitionSession::framesReady, [&blocks] { ++blocks; });

        // "Registra ECG", then the stretch measured once the link is confirmed and settled.
        window.session().startStop();
        if (!waitFor([&] { return window.session().state().deviceAnswered; }, kLinkTimeoutMs)) {
            state.SkipWithError("the link to the simulated device was not confirmed");
            break;
        }
        clock.wait(kWarmUpMs);

        QElapsedTimer wall;
        wall.start();
        double maxResident = 0;
        QTimer memory;
        QObject::connect(&memory, &QTimer::timeout,
                         [&maxResident] { maxResident = std::max(maxResident, residentMb()); });
        memory.start(kMemorySampleMs);
        const long long blocksBefore = blocks;
        const Sample begin = sampleNow(wall);
        clock.wait(g_recordingSeconds * 1000);
        const Sample end = sampleNow(wall);
        memory.stop();
        const long long drawn = blocks - blocksBefore;
        const bool stillLinked =
            window.session().state().acquiring && window.session().state().deviceAnswered;
        const int threads = entriesIn("/proc/self/task");
        const int openFiles = entriesIn("/proc/self/fd");
        window.session().startStop();
        window.close();

        const double seconds = double(end.atNs - begin.atNs) / 1e9;
        state.SetIterationTime(seconds);
        state.counters["cpu_pct"] = 100.0 * (end.cpuSeconds - begin.cpuSeconds) / seconds;
        state.counters["rss_start_mb"] = begin.residentMb;
        state.counters["rss_end_mb"] = end.residentMb;
        state.counters["rss_max_mb"] = std::max({maxResident, begin.residentMb, end.residentMb});
        if (begin.syscalls >= 0 && end.syscalls >= 0)
            state.counters["syscalls_per_s"] = double(end.syscalls - begin.syscalls) / seconds;
        state.counters["rw_calls_per_s"] = double(end.rwCalls - begin.rwCalls) / seconds;
        state.counters["switches_per_s"] = double(end.switches - begin.switches) / seconds;
        state.counters["blocks_per_s"] = double(drawn) / seconds;
        state.counters["threads"] = threads;
        state.counters["open_files"] = openFiles;
        if (!stillLinked)
            state.SkipWithError("the link was lost during the recording");
    }
}
BENCHMARK(BM_RecordingFromTheSimulatedDevice)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

// The simulated device, started before anything is counted so that its own calls are not.
pid_t startSimulator(const QString& link)
{
    const QByteArray exe = QByteArrayLiteral(QUORVEX_DEVSIM);
    const QByteArray linkArg = link.toLocal8Bit();
    const char* args[] = {exe.constData(), "--seed", "5", "--link", linkArg.constData(), nullptr};
    pid_t pid = -1;
    if (::posix_spawn(&pid, exe.constData(), nullptr, nullptr, const_cast<char* const*>(args), environ) != 0)
        return -1;
    for (int i = 0; i < 500 && !QFileInfo::exists(link); ++i)
        ::usleep(20000);
    return pid;
}

} // namespace
} // namespace quorvex

int main(int argc, char** argv)
{
    // Our own option first; the rest is the benchmark library's.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const char* option = "--recording_seconds=";
        if (std::strncmp(argv[i], option, std::strlen(option)) == 0)
            quorvex::g_recordingSeconds = std::max(1, std::atoi(argv[i] + std::strlen(option)));
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    QStandardPaths::setTestModeEnabled(true);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QTemporaryDir folder;
    quorvex::g_link = folder.filePath(QStringLiteral("ttySIM0"));
    const pid_t simulator = quorvex::startSimulator(quorvex::g_link);
    if (simulator < 0 || !QFileInfo::exists(quorvex::g_link)) {
        std::fprintf(stderr, "quorvex-devsim did not start\n");
        return 1;
    }

    quorvex::SyscallCounter syscalls;
    if (syscalls.available())
        quorvex::g_syscalls = &syscalls;
    int status = 0;
    {
        quorvex::Application app(argc, argv);
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv))
            status = 1;
        else
            benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    ::kill(simulator, SIGTERM);
    ::waitpid(simulator, nullptr, 0);
    return status;
}
