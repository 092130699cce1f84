#pragma once
// The mounted volumes, read from the kernel's mount table once and again only when the kernel
// says the table changed. A path's volume is found by the path's own device number, so no call
// ever touches another volume (one hung network mount must not freeze every path lookup).
#include <QByteArray>
#include <QMutex>
#include <QString>
#include <sys/types.h>
#include <vector>

namespace kv::shell {

struct Volume {
    QString mountPoint;
    dev_t device = 0;
    QByteArray fileSystemType;
};

class VolumeTable {
public:
    // The process's table over /proc/self/mountinfo.
    static VolumeTable& instance();
    // A table over another file in the mountinfo format (tests); it is read when asked by reload().
    explicit VolumeTable(QString mountInfoPath);
    ~VolumeTable();
    VolumeTable(const VolumeTable&) = delete;
    VolumeTable& operator=(const VolumeTable&) = delete;

    // Every mount, a later mount on the same point hiding the earlier one.
    std::vector<Volume> volumes();
    // The volume holding an absolute path: the mount whose device is the path's own and whose
    // mount point is the longest prefix of it; for a path that cannot be examined, the longest
    // prefix alone. "/" when nothing matches.
    Volume volumeOf(const QString& absolutePath);
    // Reads the table again now.
    void reload();
    // How many times the table was read (for tests of the caching).
    int loads() const { return m_loads; }

private:
    void refreshIfChanged();  // needs m_mutex
    void load();              // needs m_mutex

    QMutex m_mutex;
    QString m_path;
    int m_fd = -1;
    bool m_watch = false;  // the kernel signals changes on this file
    std::vector<Volume> m_volumes;
    int m_loads = 0;
};

// Splits one mountinfo line; false for a line that is not one.
bool ParseMountInfoLine(const QByteArray& line, Volume& volume);

}  // namespace kv::shell
