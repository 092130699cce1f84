#include "platform/files/temporary_name_key.h"

#include "platform/files/file_system_calls.h"
#include "platform/files/private_files.h"
#include "platform/files/user_folders.h"
#include "platform/shell/native_path.h"

#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv::files {
namespace {

constexpr qsizetype kKeySize = 32;

QByteArray RandomBytes(qsizetype size) {
    QByteArray bytes;
    bytes.reserve(size + 4);
    while (bytes.size() < size) {
        const quint32 word = QRandomGenerator::system()->generate();
        bytes.append(reinterpret_cast<const char*>(&word), sizeof word);
    }
    bytes.truncate(size);
    return bytes;
}

enum class KeyFile { Read, Missing, Unusable };

KeyFile ReadKey(int folder, QByteArray* key) {
    const int fd = ::openat(folder, kTemporaryNameKeyFile, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? KeyFile::Missing : KeyFile::Unusable;
    KeyFile result = KeyFile::Unusable;
    struct stat st {};
    // Only the user's own key file, and only the user's from now on: one found with wider rights
    // (made so by hand, or by an older version) loses them before its key is used.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_size == kKeySize &&
        MakeOpenFilePrivate(fd, QString::fromLatin1(kTemporaryNameKeyFile))) {
        QByteArray bytes(kKeySize, '\0');
        qsizetype done = 0;
        while (done < kKeySize) {
            const ssize_t n = ::read(fd, bytes.data() + done, size_t(kKeySize - done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += n;
        }
        if (done == kKeySize) {
            *key = bytes;
            result = KeyFile::Read;
        }
    }
    ::close(fd);
    return result;
}

bool WriteAll(FileSystemCalls& calls, int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = calls.write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

// Puts a new key file in place whole: written and synced under no name or a staging name, then
// linked in (so that of two processes making it at once, the first wins and the other reads
// it) or, over a damaged one, renamed in.
void PlaceNewKey(int folder, bool replace) {
    FileSystemCalls& calls = FileSystemCalls::real();
    const QByteArray staging = QByteArray(kTemporaryNameKeyFile) + '-' + RandomBytes(8).toHex();
    bool named = false;
    int fd = calls.openUnnamed(folder, 0600);
    if (fd < 0) {
        fd = calls.openNamed(folder, staging.constData(), 0600);
        named = true;
    }
    if (fd < 0) return;
    const bool written = WriteAll(calls, fd, RandomBytes(kKeySize)) && calls.fsync(fd) == 0;
    if (written && !named && !replace) {
        calls.linkUnnamed(fd, folder, kTemporaryNameKeyFile);
    } else if (written && (named || calls.linkUnnamed(fd, folder, staging.constData()) == 0)) {
        named = true;
        if (replace)
            calls.rename(folder, staging.constData(), kTemporaryNameKeyFile);
        else
            ::linkat(folder, staging.constData(), folder, kTemporaryNameKeyFile, 0);
    }
    if (named) calls.unlink(folder, staging.constData());  // already gone after a rename
    ::close(fd);
    calls.fsync(folder);
}

}  // namespace

QByteArray LoadTemporaryNameKey(const QString& folderPath) {
    const int folder = ::open(shell::PathToBytes(folderPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return {};
    QByteArray key;
    KeyFile found = ReadKey(folder, &key);
    if (found != KeyFile::Read) {
        PlaceNewKey(folder, found == KeyFile::Unusable);
        found = ReadKey(folder, &key);
    }
    ::close(folder);
    return found == KeyFile::Read ? key : QByteArray();
}

const QByteArray& TemporaryNameKey() {
    static const QByteArray key = [] {
        const QByteArray stored = LoadTemporaryNameKey(UserDataFolder());
        return stored.isEmpty() ? RandomBytes(kKeySize) : stored;
    }();
    return key;
}

}  // namespace kv::files
