#include "platform/shell/thread_file_notifier.h"

#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <utility>
#include <atomic>
#include <cerrno>
#include <sys/inotify.h>
#include <unistd.h>

#include "platform/shell/shell_common.h"
#include "platform/shell/shell_namespace.h"
#include "platform/shell/native_path.h"

namespace kv::shell {
namespace {

std::atomic<bool> g_watchLimitReached{false};

constexpr uint32_t kWatchMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_MODIFY |
                                IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// A file descriptor closed when its owner goes.
class OwnedFd {
public:
    explicit OwnedFd(int fd = -1) : m_fd(fd) {}
    ~OwnedFd() {
        if (m_fd >= 0) ::close(m_fd);
    }
    OwnedFd(const OwnedFd&) = delete;
    OwnedFd& operator=(const OwnedFd&) = delete;
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

struct Gathered {
    TGXFolderChanges changes = 0;
    bool selfGone = false;
};

// Reads every queued inotify event and adds its kinds of change.
void ReadChanges(int fd, Gathered& gathered) {
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
        const ssize_t length = ::read(fd, buffer, sizeof buffer);
        if (length <= 0) return;  // EAGAIN: nothing more queued
        for (ssize_t offset = 0; offset < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            offset += ssize_t(sizeof(inotify_event) + event->len);
            const bool folder = event->mask & IN_ISDIR;
            if (event->mask & (IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO))
                gathered.changes |= folder ? fcDirName : fcFileName;
            if (event->mask & IN_ATTRIB) gathered.changes |= fcAttributes;
            if (event->mask & (IN_MODIFY | IN_CLOSE_WRITE)) gathered.changes |= fcLastWrite | fcSize;
            if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_Q_OVERFLOW)) {
                if (event->mask & IN_Q_OVERFLOW) gathered.changes |= fcFileName | fcDirName;
                else gathered.selfGone = true;
            }
        }
    }
}

}  // namespace

void SetWatchLimitReachedForTests(bool reached) { g_watchLimitReached = reached; }

// One watched folder: its inotify descriptor, watched by a socket notifier on the owner's thread,
// and a timer for the quiet time. No thread is held while the folder is quiet, so any number of
// watches leave the job pool to the jobs. Destroying it stops both at once; their deletion waits
// for the event loop, since it may happen inside one of their own signals.
class TGXFileThread {
public:
    TGXFileThread(QString path, int inotifyFd) : Path(std::move(path)), m_inotify(inotifyFd) {}
    ~TGXFileThread() {
        for (QObject* watcher : {static_cast<QObject*>(m_readable), static_cast<QObject*>(m_quiet)}) {
            if (!watcher) continue;
            watcher->disconnect();
            watcher->deleteLater();
        }
        if (m_readable) m_readable->setEnabled(false);
        if (m_quiet) m_quiet->stop();
    }
    TGXFileThread(const TGXFileThread&) = delete;
    TGXFileThread& operator=(const TGXFileThread&) = delete;

    // Reads changes as they come and reports each burst once the folder has been quiet for
    // quietTime, or that it is gone.
    void Start(QObject* context, int quietTime, std::function<void(TGXFolderChanges changes, bool gone)> onReport) {
        m_readable = new QSocketNotifier(qintptr(m_inotify.get()), QSocketNotifier::Read, context);
        m_quiet = new QTimer(context);
        m_quiet->setSingleShot(true);
        m_quiet->setInterval(quietTime);
        QObject::connect(m_readable, &QSocketNotifier::activated, context, [this] {
            ReadChanges(m_inotify.get(), m_gathered);
            m_quiet->start();  // a burst leaves as one report once the folder is quiet
        });
        QObject::connect(m_quiet, &QTimer::timeout, context, [this, onReport = std::move(onReport)] {
            const Gathered gathered = std::exchange(m_gathered, Gathered{});
            const bool gone = gathered.selfGone || !IsDirectory(Path);
            if (gone) m_readable->setEnabled(false);
            if (gone || gathered.changes != 0) onReport(gathered.changes, gone);  // may end this watch
        });
    }

    const QString Path;

private:
    OwnedFd m_inotify;
    QSocketNotifier* m_readable = nullptr;
    QTimer* m_quiet = nullptr;
    Gathered m_gathered;
};

TGXThreadFileNotifier::TGXThreadFileNotifier(QObject* parent) : QObject(parent) {}

TGXThreadFileNotifier::~TGXThreadFileNotifier() { UnwatchAll(); }

bool TGXThreadFileNotifier::WatchFolder(const QString& path) {
    m_lastFailure = WatchFailure::None;
    if (path.isEmpty() || path.startsWith(QLatin1String("//")) || IsNetworkMount(MountPointOf(QDir::cleanPath(path)))) {
        m_lastFailure = WatchFailure::NotLocal;
        return false;
    }
    if (g_watchLimitReached) {
        m_lastFailure = WatchFailure::WatchLimit;
        return false;
    }
    OwnedFd inotifyFd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (inotifyFd.get() < 0) {
        m_lastFailure = (errno == EMFILE) ? WatchFailure::WatchLimit : WatchFailure::CannotWatch;
        return false;
    }
    if (::inotify_add_watch(inotifyFd.get(), kv::shell::PathToBytes(path).constData(), kWatchMask) < 0) {
        m_lastFailure = (errno == ENOSPC) ? WatchFailure::WatchLimit : WatchFailure::CannotWatch;
        return false;
    }
    auto thread = std::make_unique<TGXFileThread>(path, inotifyFd.release());
    TGXFileThread* raw = thread.get();
    m_threads.push_back(std::move(thread));
    raw->Start(this, m_quietTime, [this, raw](TGXFolderChanges changes, bool gone) { Report(raw, changes, gone); });
    return true;
}

void TGXThreadFileNotifier::UnwatchFolder(const QString& path) {
    std::erase_if(m_threads, [&path](const auto& thread) { return thread->Path == path; });
}

void TGXThreadFileNotifier::UnwatchAll() { m_threads.clear(); }

QStringList TGXThreadFileNotifier::WatchedPaths() const {
    QStringList paths;
    for (const auto& thread : m_threads) paths.append(thread->Path);
    return paths;
}

void TGXThreadFileNotifier::SetActive(bool active) {
    if (active == m_active) return;
    m_active = active;
    if (!active) UnwatchAll();
}

void TGXThreadFileNotifier::Report(TGXFileThread* thread, TGXFolderChanges changes, bool gone) {
    const QString path = thread->Path;  // the handler may end this watch
    if (gone) {
        UnwatchFolder(path);
        if (OnFolderGone) OnFolderGone(this, fcDirName, path);
        return;
    }
    if (OnFolderChange) OnFolderChange(this, changes, path);
}

}  // namespace kv::shell
