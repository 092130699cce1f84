#include "platform/files/temporary_files.h"

#include "platform/files/temporary_name_key.h"

#include <QGlobalStatic>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace kv::files {
namespace {

timespec Now() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now;
}

// Taken when the library is loaded, that is when the process starts.
const timespec kProcessStart = Now();

bool Before(const timespec& a, const timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

struct SweptFolders {
    std::mutex lock;
    std::set<std::pair<dev_t, ino_t>> folders;
};

// Gone only after main() returns; a writer still running then skips the sweep.
Q_GLOBAL_STATIC(SweptFolders, g_swept)

constexpr qsizetype kPrefixLength = sizeof kTemporaryPrefix - 1;
constexpr qsizetype kRandomLength = 12;
constexpr qsizetype kMarkBytes = 10;  // 80 bits: no name is ever marked by chance
constexpr qsizetype kNameLength = kPrefixLength + kRandomLength + 1 + 2 * kMarkBytes;

QByteArray Mark(QByteArrayView letters) {
    return QMessageAuthenticationCode::hash(letters.toByteArray(), TemporaryNameKey(), QCryptographicHash::Sha256)
        .left(kMarkBytes)
        .toHex();
}

void RemoveIfStale(int folder, const char* name) {
    const int fd = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    struct stat opened {};
    struct stat named {};
    // Only a regular file of this user, last written before this process began, that no live
    // writer holds, and that still stands under the name that was examined.
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::geteuid() &&
        Before(opened.st_mtim, kProcessStart) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == opened.st_dev &&
        named.st_ino == opened.st_ino)
        ::unlinkat(folder, name, 0);
    ::close(fd);
}

}  // namespace

QByteArray NewTemporaryName() {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray name(kTemporaryPrefix);
    for (int i = 0; i < kRandomLength; ++i)
        name.append(kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters - 1))]);
    return name + '-' + Mark(QByteArrayView(name).sliced(kPrefixLength));
}

bool IsOurTemporaryName(const char* name) {
    const QByteArrayView whole(name);
    if (whole.size() != kNameLength || !whole.startsWith(kTemporaryPrefix) || whole[kNameLength - 2 * kMarkBytes - 1] != '-')
        return false;
    const QByteArrayView letters = whole.sliced(kPrefixLength, kRandomLength);
    for (const char c : letters)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    return whole.sliced(kNameLength - 2 * kMarkBytes) == Mark(letters);
}

bool HoldTemporary(int fd) { return ::flock(fd, LOCK_EX | LOCK_NB) == 0; }

void SweepStaleTemporaries(int folder) {
    struct stat st {};
    if (::fstat(folder, &st) != 0) return;
    const std::pair<dev_t, ino_t> key(st.st_dev, st.st_ino);
    SweptFolders* swept = g_swept();
    if (!swept) return;
    {
        std::lock_guard guard(swept->lock);
        if (!swept->folders.insert(key).second) return;
    }
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return;
    DIR* dir = ::fdopendir(listing);
    if (!dir) {
        ::close(listing);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        if (IsOurTemporaryName(entry->d_name)) RemoveIfStale(folder, entry->d_name);
    }
    ::closedir(dir);
}

}  // namespace kv::files
