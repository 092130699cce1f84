#pragma once
// Copies or moves entries into a folder. Nothing is ever replaced without the conflict handler's
// consent; files are written under a temporary name in the target and renamed into place; a move
// across file systems deletes its source only after the whole copy succeeded and reached the disk,
// and only while the source is still the file that was copied; a failed or cancelled item leaves
// no partial copy behind.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <sys/types.h>

namespace kv::shellverbs {

enum class TransferMode { Copy, Move };

struct TransferProgress {
    bool scanning = false;  // still counting what there is to copy
    int itemsFound = 0;     // entries counted so far
    QString currentFile;  // the source being counted or copied
    qint64 bytesDone = 0;
    qint64 bytesTotal = 0;
};

enum class ConflictAnswer { Replace, Skip, Cancel };

struct TransferReport {
    bool cancelled = false;
    QStringList errors;        // one message per failed item, naming it
    QStringList destinations;  // every top-level item that arrived
    QStringList movedSources;  // moved sources that are gone from their old place
    bool ok() const { return !cancelled && errors.isEmpty(); }
};

class FileTransfer {
public:
    // Called with the source and the existing destination; "Replace" for two folders merges them.
    using ConflictHandler = std::function<ConflictAnswer(const QString& source, const QString& existing)>;
    // Answers false to cancel.
    using ProgressHandler = std::function<bool(const TransferProgress&)>;

    FileTransfer(TransferMode mode, QString targetFolder);
    virtual ~FileTransfer() = default;

    void setConflictHandler(ConflictHandler handler) { m_conflict = std::move(handler); }
    void setProgressHandler(ProgressHandler handler) { m_progress = std::move(handler); }
    // A copy whose name is taken in the target arrives under a new name instead of asking.
    void setRenameOnCollision(bool on) { m_renameOnCollision = on; }

    TransferReport run(const QStringList& sources);

protected:
    // Points where the disk can fail, kept apart so a test can make them fail.
    virtual bool sameFileSystem(const QString& source, const QString& targetFolder);
    virtual int openNewFile(const QByteArray& path, mode_t mode);  // a descriptor or -errno
    virtual ssize_t writeBlock(int fd, const char* data, size_t size);
    // Flushes a folder's entries to the disk; false (errno set) when that fails.
    virtual bool syncFolder(const QString& folder);
    // Gives a finished copy its name (over an existing entry only when replacing): 0 or errno.
    virtual int renameInto(const QString& from, const QString& to, bool replacing);

private:
    struct Undo;
    struct Identity;
    enum class Copied { Done, Partial, Failed };  // Partial: some contents were skipped
    bool transferTop(const QString& given);
    // Adds the entries and bytes below path to the totals; false when cancelled.
    bool scan(const QString& path);
    static constexpr int kScanReportInterval = 256;
    // Removes the sources a cross-file-system move copied whole, each only while it is unchanged.
    bool removeCopiedSources(const Undo& undo, const QString& destination);
    bool moveEntry(const QString& source, const QString& destination, bool replacing);
    Copied copyEntry(const QString& source, const QString& destination, bool replacing, Undo& undo);
    bool copyFile(const QString& source, const QString& destination, bool replacing, const struct stat& st,
                  Undo& undo);
    // Writes the open source over an existing regular file through the safe writer.
    bool replaceFile(int in, const QString& source, const Identity& identity, const QString& destination,
                     const struct stat& st, Undo& undo);
    // Reads the open source to its end, handing each block to `put` (which answers what failed, or
    // nothing) and counting it in the progress. Nothing when all was read; an empty text when the
    // user cancelled; else what failed.
    std::optional<QString> pumpFile(int in, const QString& source,
                                    const std::function<QString(const char*, size_t)>& put);
    bool copyLink(const QString& source, const QString& destination, bool replacing, Undo& undo);
    // Renames a finished temporary file or link into place and records the copy for undo; false
    // (temporary removed) on failure.
    bool placeTemporary(const QString& temporary, const QString& source, const Identity& identity,
                        const QString& destination, bool replacing, Undo& undo);
    // Asks about an existing destination; false when the item is to be left alone.
    bool resolveConflict(const QString& source, const QString& destination, bool& replacing);
    QString copyName(const QString& name) const;
    QString temporaryPath(const QString& destination) const;
    bool reportProgress(const QString& file);
    void fail(const QString& message);

    TransferMode m_mode;
    QString m_target;
    ConflictHandler m_conflict;
    ProgressHandler m_progress;
    bool m_renameOnCollision = false;
    TransferProgress m_state;
    TransferReport m_report;
};

}  // namespace kv::shellverbs
