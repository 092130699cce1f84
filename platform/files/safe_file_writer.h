#pragma once
// Writing over a file whole-or-nothing: the new content goes to a temporary file in the target's
// folder, which replaces the target by rename only once it is complete and on disk. Where the
// file system allows, the temporary file has no name until it is complete, so a killed writer
// leaves nothing behind; elsewhere it has a short name marked as the writer's own, and such
// leftovers are swept on a later write (temporary_files.h).
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>
#include <sys/types.h>

class QFile;
class QIODevice;

namespace kv::files {

class FileSystemCalls;

// What to do when the file to replace has other hard links: replacing it by rename would leave
// the other names with the old content, so that never happens silently.
enum class HardLinks { Refuse, Break };

class SafeFileWriter {
public:
    explicit SafeFileWriter(QString targetPath, HardLinks hardLinks = HardLinks::Refuse);
    ~SafeFileWriter();  // drops the temporary file unless committed
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    // The calls the writer makes (tests watch or fail them); FileSystemCalls::current() by default.
    void setSystemCalls(FileSystemCalls* calls);

    // Resolves the target (following symbolic links to the real file), checks it and creates the
    // temporary file. False with error() set when the target cannot or may not be replaced: a
    // file its user may not write is refused.
    bool open();
    bool write(QByteArrayView bytes);
    // For writers that need a QIODevice (image writers); valid between open() and commit().
    QIODevice* device();
    // The temporary file's descriptor, for its times or mode; -1 when not open.
    int handle() const { return m_fd; }
    // fsync of the file, rename over the target, fsync of the folder.
    bool commit();
    // Whether commit waits until the new content and its name are on the disk (the default). A
    // file that can always be made again, such as a cache entry, may skip that wait: readers
    // still only ever see the old or the whole new file, but after a power loss the new one may
    // be empty or cut short, so its readers must check that it is complete.
    void setDurable(bool durable) { m_durable = durable; }
    // Drops the temporary file; the target stays as it was.
    void discard();

    QString error() const { return m_error; }
    // The file that commit() replaces: the target with its symbolic links followed.
    QString resolvedPath() const { return m_resolvedPath; }

private:
    bool fail(const QString& what, int error);
    bool flushDevice();
    bool createTemporary(mode_t mode);
    bool nameTemporary();

    QString m_targetPath;
    HardLinks m_hardLinks;
    FileSystemCalls* m_calls;
    QString m_resolvedPath;
    QByteArray m_targetName;     // the resolved target's name in its folder
    QByteArray m_temporaryName;  // empty while the temporary file has no name
    QString m_error;
    int m_folder = -1;
    int m_fd = -1;
    std::unique_ptr<QFile> m_device;
    bool m_committed = false;
    bool m_durable = true;
};

// One-shot form of SafeFileWriter. On failure `error` (when given) names the file and the reason.
bool WriteFileSafely(const QString& path, QByteArrayView bytes, QString* error = nullptr,
                     HardLinks hardLinks = HardLinks::Refuse);

}  // namespace kv::files
