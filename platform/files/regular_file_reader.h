#pragma once
// Reading a file that a user or another program may have replaced with something that is not a
// file: a FIFO (an open that blocks until a writer comes), a link to /dev/zero or a terminal (a
// read that never ends). Files are opened without blocking, checked with fstat to be regular
// files, and read up to the size fstat reported, no further.
#include <QByteArray>
#include <QString>

namespace kv::files {

class RegularFileReader {
public:
    enum class Failure { None, Open, NotRegular, TooLarge, Read };

    RegularFileReader() = default;
    ~RegularFileReader();
    RegularFileReader(const RegularFileReader&) = delete;
    RegularFileReader& operator=(const RegularFileReader&) = delete;

    // Opens `path` for reading. False with reason() set ("No such file or directory", "it is a
    // FIFO, not a regular file", "it is larger than N bytes") when it cannot be read as a file of
    // at most maxBytes.
    bool open(const QString& path, qint64 maxBytes);
    // The size fstat reported at open.
    qint64 size() const { return m_size; }
    // Reads the whole file as it was at open: never more than size() bytes, even if it grew.
    // False with reason() set when reading fails or the file shrank meanwhile.
    bool readAll(QByteArray* bytes);
    // Hands the open descriptor to the caller (who closes it); -1 when none is open.
    int release();
    void close();

    QString reason() const { return m_reason; }
    Failure failure() const { return m_failure; }

private:
    bool fail(Failure failure, const QString& reason);

    int m_fd = -1;
    qint64 m_size = 0;
    QString m_reason;
    Failure m_failure = Failure::None;
};

// The whole content of a regular file of at most maxBytes. On failure `reason` (when given)
// says why, without the path: the caller names the file as fits its message.
bool ReadRegularFile(const QString& path, qint64 maxBytes, QByteArray* bytes, QString* reason = nullptr);

}  // namespace kv::files
