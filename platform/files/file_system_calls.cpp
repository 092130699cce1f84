#include "platform/files/file_system_calls.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace kv::files {

int FileSystemCalls::access(const char* path, int mode) { return ::access(path, mode); }

int FileSystemCalls::openUnnamed(int folder, mode_t mode) {
    return ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
}

int FileSystemCalls::openNamed(int folder, const char* name, mode_t mode) {
    return ::openat(folder, name, O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, mode);
}

ssize_t FileSystemCalls::write(int fd, const void* data, size_t size) { return ::write(fd, data, size); }

int FileSystemCalls::fsync(int fd) { return ::fsync(fd); }

int FileSystemCalls::linkUnnamed(int fd, int folder, const char* name) {
    // Through /proc the link needs no privilege; AT_EMPTY_PATH needs CAP_DAC_READ_SEARCH.
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    if (::linkat(AT_FDCWD, self, folder, name, AT_SYMLINK_FOLLOW) == 0) return 0;
    if (errno != ENOENT) return -1;
    return ::linkat(fd, "", folder, name, AT_EMPTY_PATH);
}

int FileSystemCalls::rename(int folder, const char* from, const char* to) {
    return ::renameat(folder, from, folder, to);
}

int FileSystemCalls::unlink(int folder, const char* name) { return ::unlinkat(folder, name, 0); }

namespace {
std::atomic<FileSystemCalls*> g_current{nullptr};
}  // namespace

FileSystemCalls& FileSystemCalls::real() {
    static FileSystemCalls calls;
    return calls;
}

FileSystemCalls& FileSystemCalls::current() {
    FileSystemCalls* calls = g_current.load();
    return calls ? *calls : real();
}

void FileSystemCalls::setCurrent(FileSystemCalls* calls) { g_current.store(calls); }

}  // namespace kv::files
