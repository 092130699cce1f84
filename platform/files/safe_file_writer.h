#pragma once
// Writing over a file whole-or-nothing: the new content goes to a temporary file beside the
// target, which replaces the target by rename only once it is complete and on disk.
#include <QByteArrayView>
#include <QString>

#include <memory>

class QFile;
class QIODevice;

namespace kv::files {

// What to do when the file to replace has other hard links: replacing it by rename would leave
// the other names with the old content, so that never happens silently.
enum class HardLinks { Refuse, Break };

class SafeFileWriter {
public:
    explicit SafeFileWriter(QString targetPath, HardLinks hardLinks = HardLinks::Refuse);
    ~SafeFileWriter();  // removes the temporary file unless committed
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    // Resolves the target (following symbolic links to the real file), checks it and creates the
    // temporary file. False with error() set when the target cannot be replaced.
    bool open();
    bool write(QByteArrayView bytes);
    // For writers that need a QIODevice (image writers); valid between open() and commit().
    QIODevice* device();
    // fsync of the file, rename over the target, fsync of the folder.
    bool commit();
    // Drops the temporary file; the target stays as it was.
    void discard();

    QString error() const { return m_error; }
    // The file that commit() replaces: the target with its symbolic links followed.
    QString resolvedPath() const { return m_resolvedPath; }
    QString temporaryPath() const { return m_temporaryPath; }

private:
    bool fail(const QString& what, int error);
    bool flushDevice();

    QString m_targetPath;
    HardLinks m_hardLinks;
    QString m_resolvedPath;
    QString m_temporaryPath;
    QString m_error;
    int m_fd = -1;
    std::unique_ptr<QFile> m_device;
    bool m_committed = false;
};

// One-shot form of SafeFileWriter. On failure `error` (when given) names the file and the reason.
bool WriteFileSafely(const QString& path, QByteArrayView bytes, QString* error = nullptr,
                     HardLinks hardLinks = HardLinks::Refuse);

}  // namespace kv::files
