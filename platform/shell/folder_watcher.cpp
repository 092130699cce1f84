#include "platform/shell/folder_watcher.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <utility>
#include <atomic>
#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include "platform/shell/shell_common.h"
#include "platform/shell/shell_namespace.h"
#include "platform/win/background_job.h"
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

struct WatchReport {
    quint64 serial = 0;
    TGXFolderChanges changes = 0;
    bool gone = false;
};


// The descriptors one watch waits on; shared by the owner and the job, so the job's thread may
// still be leaving its wait when the owner has already let go.
struct WatchDescriptors {
    OwnedFd inotify;
    OwnedFd stop;
    std::atomic<quint64> lastPosted{0};  // the serial of the newest report handed to the queue
    WatchDescriptors(int inotifyFd, int stopFd) : inotify(inotifyFd), stop(stopFd) {}
};

// Waits on one folder until stopped or the folder is gone; reports each quiet burst.
int WatchLoop(const std::shared_ptr<WatchDescriptors>& fds, int quietTime, const QString& path, std::stop_token stop,
              const std::function<void(const WatchReport&)>& report) {
    const int stopFd = fds->stop.get();
    std::stop_callback wake(stop, [stopFd] {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(stopFd, &one, sizeof one);
    });
    quint64 serial = 0;
    pollfd waits[2] = {{fds->inotify.get(), POLLIN, 0}, {stopFd, POLLIN, 0}};
    auto wait = [&waits](int timeout) {
        for (;;) {
            waits[0].revents = waits[1].revents = 0;
            const int result = ::poll(waits, 2, timeout);
            if (result < 0 && errno == EINTR) continue;
            if (result <= 0 || (waits[1].revents & POLLIN)) return false;  // quiet, stopped or failed
            return true;
        }
    };
    while (!stop.stop_requested()) {
        if (!wait(-1)) break;
        Gathered gathered;
        ReadChanges(fds->inotify.get(), gathered);
        // A burst leaves as one report once the folder has been quiet for the quiet time.
        while (wait(quietTime)) ReadChanges(fds->inotify.get(), gathered);
        if (stop.stop_requested()) break;
        const bool gone = gathered.selfGone || !IsDirectory(path);
        if (!gone && gathered.changes == 0) continue;
        fds->lastPosted = ++serial;
        report(WatchReport{serial, gathered.changes, gone});
        if (gone) break;
    }
    return 0;
}

}  // namespace

void SetWatchLimitReachedForTests(bool reached) { g_watchLimitReached = reached; }

// One watched folder: its descriptors (opened on the owner's thread, so a refused watch is known
// at once) and the job that waits on them. Destroying it asks the job to stop and never waits.
class FolderWatchThread {
public:
    FolderWatchThread(QString path, std::shared_ptr<WatchDescriptors> fds) : Path(std::move(path)), m_fds(std::move(fds)) {}

    void Start(QObject* context, int quietTime, std::function<void(const WatchReport&)> onReport) {
        m_job = std::make_unique<BackgroundJob<int, WatchReport>>(
            context,
            [fds = m_fds, quietTime, path = Path](std::stop_token stop,
                                                  const std::function<void(const WatchReport&)>& report) {
                return WatchLoop(fds, quietTime, path, stop, report);
            },
            [](int) {}, std::move(onReport));
        m_job->start();
    }

    quint64 LastPosted() const { return m_fds->lastPosted; }

    const QString Path;
    // Reports up to this serial are stale: one that re-reads the names makes those queued before
    // it needless.
    quint64 handledUpTo = 0;

private:
    std::shared_ptr<WatchDescriptors> m_fds;
    std::unique_ptr<BackgroundJob<int, WatchReport>> m_job;  // destroyed first: stops the job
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
    OwnedFd stopFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (stopFd.get() < 0) {
        m_lastFailure = WatchFailure::CannotWatch;
        return false;
    }
    auto fds = std::make_shared<WatchDescriptors>(inotifyFd.release(), stopFd.release());
    auto thread = std::make_unique<FolderWatchThread>(path, std::move(fds));
    FolderWatchThread* raw = thread.get();
    m_threads.push_back(std::move(thread));
    raw->Start(this, m_quietTime, [this, raw](const WatchReport& report) {
        Report(raw, report.serial, report.changes, report.gone);
    });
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

void TGXThreadFileNotifier::Report(FolderWatchThread* thread, quint64 serial, TGXFolderChanges changes, bool gone) {
    // A report whose watch was removed meanwhile finds nothing (its job was cancelled, too).
    auto it = std::find_if(m_threads.begin(), m_threads.end(), [thread](const auto& own) { return own.get() == thread; });
    if (it == m_threads.end()) return;
    if (gone) {
        const QString path = thread->Path;
        UnwatchFolder(path);
        if (OnFolderGone) OnFolderGone(this, fcDirName, path);
        return;
    }
    if (serial <= thread->handledUpTo) return;
    if (changes & (fcDirName | fcFileName)) thread->handledUpTo = thread->LastPosted();
    const QString path = thread->Path;  // the handler may end this watch
    if (OnFolderChange) OnFolderChange(this, changes, path);
}

}  // namespace kv::shell
