#include "platform/qt/folderwatch.h"

#include <QFile>
#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <cstring>
#include <sys/inotify.h>
#include <unistd.h>

namespace quorvex {

namespace {
constexpr unsigned kEntryEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
constexpr unsigned kFileEvents = IN_DELETE_SELF | IN_MOVE_SELF;
} // namespace

FolderWatch::FolderWatch() : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
    if (m_fd < 0)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &FolderWatch::readNotices);
}

FolderWatch::~FolderWatch()
{
    m_notifier.reset();
    if (m_fd >= 0)
        ::close(m_fd);
}

int FolderWatch::watchFolder(const QString& folder)
{
    return watch(folder, kEntryEvents | IN_ONLYDIR);
}

int FolderWatch::watchFile(const QString& path)
{
    return watch(path, kFileEvents);
}

int FolderWatch::watch(const QString& path, unsigned mask)
{
    if (m_fd < 0 || path.isEmpty())
        return -1;
    // Added to what the same folder or file is watched for already.
    const int id = ::inotify_add_watch(m_fd, QFile::encodeName(path).constData(), mask | IN_MASK_ADD);
    return id < 0 ? -1 : id;
}

void FolderWatch::unwatch(int id)
{
    if (m_fd >= 0 && id >= 0)
        ::inotify_rm_watch(m_fd, id);
}

void FolderWatch::readNotices()
{
    alignas(inotify_event) std::array<char, 4096> buffer;
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer.data(), buffer.size());
        if (n <= 0)
            return; // EAGAIN: all read
        for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= n;) {
            inotify_event event;
            std::memcpy(&event, buffer.data() + at, sizeof(event));
            const char* name = buffer.data() + at + sizeof(inotify_event);
            at += ssize_t(sizeof(inotify_event) + event.len);
            if (event.mask & IN_Q_OVERFLOW)
                Q_EMIT noticesLost();
            else if (event.mask & (kFileEvents | IN_IGNORED))
                Q_EMIT fileGone(event.wd);
            else if ((event.mask & kEntryEvents) && event.len > 0)
                Q_EMIT entryChanged(event.wd, QFile::decodeName(name));
        }
    }
}

} // namespace quorvex
