/*
 * Converts between file-name bytes and QString without loss, and wraps the POSIX calls that take
 * paths. PathFromBytes keeps valid UTF-8 as characters and maps each other byte b to U+DC00 + b,
 * and PathToBytes reverses that, so each system call gets back the exact bytes. The remaining
 * helpers encode with PathToBytes before calling stat, open, unlink, opendir or realpath, and
 * decode results with PathFromBytes.
 */
#include "platform/shell/native_path.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <cstdlib>
#include <dirent.h>
#include <memory>
#include <unistd.h>
#include <vector>

namespace kv::shell {
namespace {
// Escapes only ever use U+DC80..U+DCFF, because bytes below 0x80 always decode as themselves.
constexpr char16_t kEscapeBase = 0xDC00;

// Length of the valid UTF-8 sequence starting at i and its code point; 0 when invalid.
int validSequence(QByteArrayView bytes, qsizetype i, char32_t& code) {
    const uchar lead = uchar(bytes[i]);
    int length = 0;
    char32_t min = 0;
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    // For C3 A9 the lead gives length 2, code 3 and min 0x80, and the continuation adds 0x29,
    // giving 0xE9; an overlong C0 80 yields 0, below min, and is rejected.
    if ((lead & 0xE0) == 0xC0) length = 2, code = lead & 0x1F, min = 0x80;
    else if ((lead & 0xF0) == 0xE0) length = 3, code = lead & 0x0F, min = 0x800;
    else if ((lead & 0xF8) == 0xF0) length = 4, code = lead & 0x07, min = 0x10000;
    else return 0;
    // A sequence cut short by the end of the buffer is invalid, so its bytes are escaped one by
    // one.
    if (i + length > bytes.size()) return 0;
    for (int k = 1; k < length; ++k) {
        const uchar next = uchar(bytes[i + k]);
        if ((next & 0xC0) != 0x80) return 0;
        code = (code << 6) | (next & 0x3F);
    }
    // Surrogate code points are refused, so no decoded character can be mistaken for an escape.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

bool isEscape(char16_t unit) { return unit >= kEscapeBase + 0x80 && unit <= kEscapeBase + 0xFF; }
}  // namespace

QString PathFromBytes(QByteArrayView bytes) {
    QString out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size();) {
        char32_t code = 0;
        const int length = validSequence(bytes, i, code);
        // Only one byte is consumed: in FF 41 the 0xFF becomes U+DCFF and 0x41 still decodes as
        // 'A'.
        if (length == 0) {
            out.append(QChar(char16_t(kEscapeBase + uchar(bytes[i]))));
            ++i;
            continue;
        }
        if (code >= 0x10000) {
            out.append(QChar(QChar::highSurrogate(code)));
            out.append(QChar(QChar::lowSurrogate(code)));
        } else {
            out.append(QChar(char16_t(code)));
        }
        i += length;
    }
    return out;
}

QByteArray PathToBytes(QStringView path) {
    QByteArray out;
    out.reserve(path.size());
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t unit = path[i].unicode();
        if (unit < 0x80) {
            out.append(char(unit));
        } else if (isEscape(unit)) {
            out.append(char(unit - kEscapeBase));
        } else if (QChar::isHighSurrogate(unit) && i + 1 < path.size() && QChar::isLowSurrogate(path[i + 1].unicode())) {
            out.append(QStringView(path.data() + i, 2).toUtf8());
            ++i;
        } else if (QChar::isSurrogate(unit)) {
            out.append("\xEF\xBF\xBD");  // a lone surrogate no decoding made
        } else {
            out.append(QStringView(path.data() + i, 1).toUtf8());
        }
    }
    return out;
}

bool HasRawBytes(QStringView path) {
    return std::any_of(path.begin(), path.end(), [](QChar c) { return isEscape(c.unicode()); });
}

QString DisplayTextOfPath(QStringView path) {
    QString text = path.toString();
    for (QChar& c : text)
        if (isEscape(c.unicode())) c = QChar::ReplacementCharacter;
    return text;
}

// follow picks stat over lstat; PathExists passes false, so a dangling link still counts as
// existing.
bool StatPath(const QString& path, struct stat& st, bool follow) {
    const QByteArray p = PathToBytes(path);
    return (follow ? ::stat(p.constData(), &st) : ::lstat(p.constData(), &st)) == 0;
}

bool PathExists(const QString& path) {
    struct stat st{};
    return StatPath(path, st, false);
}

bool IsDirectoryPath(const QString& path) {
    struct stat st{};
    return StatPath(path, st, true) && S_ISDIR(st.st_mode);
}

bool IsRegularFilePath(const QString& path) {
    struct stat st{};
    return StatPath(path, st, true) && S_ISREG(st.st_mode);
}

bool OpenForReading(QFile& file, const QString& path) {
    // O_NONBLOCK keeps open from waiting for a writer on a FIFO, and O_NOCTTY keeps a terminal
    // from becoming the controlling one.
    const int fd = ::open(PathToBytes(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    // AutoCloseHandle gives the descriptor to file; only when QFile refuses it does this function
    // close it itself.
    if (file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) return true;
    ::close(fd);
    // Set explicitly so that the caller always finds an error code after QFile refuses the
    // descriptor.
    errno = EIO;
    return false;
}

bool RemoveFilePath(const QString& path) { return ::unlink(PathToBytes(path).constData()) == 0; }

QByteArray PathLines(const QStringList& paths, QList<qsizetype>* leftOut) {
    QByteArray out;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QByteArray bytes = PathToBytes(paths.at(i));
        if (bytes.contains('\n') || bytes.contains('\r')) {
            if (leftOut) leftOut->append(i);
            continue;
        }
        out += bytes + "\r\n";
    }
    return out;
}

QStringList DirectoryEntries(const QString& folder) {
    // The deleter closes the stream on every return path; a null handle from opendir gives an
    // empty list.
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(PathToBytes(folder).constData()), ::closedir);
    if (!dir) return {};
    std::vector<QByteArray> names;
    while (const dirent* entry = ::readdir(dir.get())) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..") names.push_back(name);
    }
    // Raw bytes are sorted before decoding, because the UTF-16 order of escapes and of characters
    // above U+FFFF differs from byte order.
    std::sort(names.begin(), names.end());
    QStringList out;
    out.reserve(qsizetype(names.size()));
    for (const QByteArray& name : names) out.append(PathFromBytes(name));
    return out;
}

QString CanonicalPath(const QString& path) {
    // realpath with a null buffer allocates the result, which the unique_ptr frees with std::free.
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(PathToBytes(path).constData(), nullptr), &std::free);
    return real ? PathFromBytes(real.get()) : QString();
}

}  // namespace kv::shell
