#pragma once
// File names are bytes. Most are UTF-8, but not all: a name copied from an old disk or archive
// may hold any bytes but "/" and NUL. Paths travel through the program as QString, so they are
// decoded losslessly: valid UTF-8 as its characters, and each byte of an invalid sequence as the
// lone surrogate U+DC00 + byte (U+DC80..U+DCFF), which valid UTF-8 can never produce. Encoding
// gives back the very same bytes. Every call that reaches the file system encodes with
// PathToBytes, never through Qt's own file-name codec, which would replace such bytes.
#include <QByteArray>
#include <QFile>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <sys/stat.h>

namespace kv::shell {

QString PathFromBytes(QByteArrayView bytes);
QByteArray PathToBytes(QStringView path);
// True when the name's bytes are not valid UTF-8 (so its text shows replacement characters).
bool HasRawBytes(QStringView path);
// The text to show for a path or name: raw bytes become U+FFFD.
QString DisplayTextOfPath(QStringView path);

// lstat (follow false) or stat of a path; false when it fails (errno set).
bool StatPath(const QString& path, struct stat& st, bool follow = true);
bool PathExists(const QString& path);      // an entry, a dangling link included
bool IsDirectoryPath(const QString& path);  // a folder, or a link to one
bool IsRegularFilePath(const QString& path);  // a regular file, or a link to one
// Opens the file read-only (without waiting on a FIFO) into `file`, which closes it; false when
// it cannot be opened (errno set).
bool OpenForReading(QFile& file, const QString& path);
// unlink(); false when it fails (errno set).
bool RemoveFilePath(const QString& path);
// The bytes of a list of paths for a line-based text file: each path's bytes followed by CR LF.
// A path holding a line break cannot be one line and is left out whole (its index goes to
// `leftOut` when given), so that no reader ever gets half a name.
QByteArray PathLines(const QStringList& paths, QList<qsizetype>* leftOut = nullptr);
// The entries of a folder but "." and "..", in byte order; empty when it cannot be read.
QStringList DirectoryEntries(const QString& folder);
// The path with every link resolved; empty when it does not exist.
QString CanonicalPath(const QString& path);

}  // namespace kv::shell
