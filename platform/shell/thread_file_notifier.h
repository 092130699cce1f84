#pragma once
// Watches folders on local disks: one inotify descriptor per watched folder (subfolders not
// included), read on the owner's thread as changes arrive, whose changes are gathered until the
// quiet time passes without another; then the kinds of change, or that the folder is gone, are
// reported on that thread. No thread waits for a quiet folder. Network file systems are not
// watched.
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace kv::shell {

enum TGXFolderChange : quint8 {
    fcDirName = 0x1,     // FILE_NOTIFY_CHANGE_DIR_NAME
    fcFileName = 0x2,    // FILE_NOTIFY_CHANGE_FILE_NAME
    fcAttributes = 0x4,  // FILE_NOTIFY_CHANGE_ATTRIBUTES
    fcLastWrite = 0x8,   // FILE_NOTIFY_CHANGE_LAST_WRITE
    fcSize = 0x10,       // FILE_NOTIFY_CHANGE_SIZE
};
using TGXFolderChanges = quint8;  // kind i is bit i

// Why the last WatchFolder started nothing.
enum class WatchFailure { None, NotLocal, WatchLimit, CannotWatch };

class TGXFileThread;

class TGXThreadFileNotifier : public QObject {
    Q_OBJECT
public:
    using FolderEvent = std::function<void(QObject* sender, TGXFolderChanges changes, const QString& path)>;

    explicit TGXThreadFileNotifier(QObject* parent = nullptr);
    ~TGXThreadFileNotifier() override;

    FolderEvent OnFolderChange;
    FolderEvent OnFolderGone;

    // Starts watching a local folder; false (and nothing counted) for an empty path, a network
    // folder, or a folder inotify refuses (LastFailure says which).
    bool WatchFolder(const QString& path);
    void UnwatchFolder(const QString& path);
    void UnwatchAll();
    bool Active() const { return m_active; }
    void SetActive(bool active);
    int QuietTime() const { return m_quietTime; }
    void SetQuietTime(int ms) { m_quietTime = ms; }
    int WatchCount() const { return int(m_threads.size()); }
    QStringList WatchedPaths() const;
    WatchFailure LastFailure() const { return m_lastFailure; }

private:
    void Report(TGXFileThread* thread, TGXFolderChanges changes, bool gone);

    std::vector<std::unique_ptr<TGXFileThread>> m_threads;
    bool m_active = true;
    int m_quietTime = 200;
    WatchFailure m_lastFailure = WatchFailure::None;
};

// For tests: makes every new inotify watch fail as when the user's watch limit is reached.
void SetWatchLimitReachedForTests(bool reached);

}  // namespace kv::shell
