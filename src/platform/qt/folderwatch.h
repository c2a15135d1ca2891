#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QSocketNotifier;

namespace quorvex {

// Entries that appear in or leave folders, and files that go away, as the kernel tells them
// (inotify): nothing is looked at until something changes. A watch that cannot be set (no inotify
// on this system, a folder that does not exist) gives -1, and the caller looks for itself.
class FolderWatch : public QObject
{
    Q_OBJECT

public:
    FolderWatch();
    ~FolderWatch() override;
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // The kernel's notices can be had at all.
    bool isValid() const { return m_fd >= 0; }
    // Watches a folder for entries created, removed or renamed in it. The same folder watched
    // twice gives the same id.
    int watchFolder(const QString& folder);
    // Watches a file (through a symbolic link, its target) for its removal.
    int watchFile(const QString& path);
    void unwatch(int id);

Q_SIGNALS:
    // An entry of the watched folder `id` appeared or left.
    void entryChanged(int id, const QString& name);
    // The watched file `id` was removed or moved; its watch may have ended with it.
    void fileGone(int id);
    // The kernel dropped notices: anything may have changed.
    void noticesLost();

private:
    int watch(const QString& path, unsigned mask);
    void readNotices();

    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace quorvex
