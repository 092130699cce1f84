#pragma once
// The system calls that decide whether a whole-or-nothing write is durable and safe, behind one
// interface so that tests can watch their order and make any of them fail.
#include <sys/types.h>

namespace kv::files {

class FileSystemCalls {
public:

    // access(2): whether this user may read, write or run the file.
    virtual int access(const char* path, int mode);

    // A new file in the folder with no name yet (O_TMPFILE); -1 with errno where the file system
    // has no such files.
    virtual int openUnnamed(int folder, mode_t mode);
    // A new file under `name` in the folder, failing when the name is taken (O_CREAT | O_EXCL).
    virtual int openNamed(int folder, const char* name, mode_t mode);
    virtual ssize_t write(int fd, const void* data, size_t size);
    virtual int fsync(int fd);
    // Gives the unnamed file open as `fd` the name `name` in the folder.
    virtual int linkUnnamed(int fd, int folder, const char* name);
    virtual int rename(int folder, const char* from, const char* to);
    virtual int unlink(int folder, const char* name);

    // The calls as the kernel makes them.
    static FileSystemCalls& real();
    // The calls that writers made from now on use: real() unless a test put others in place
    // (null puts real() back).
    static FileSystemCalls& current();
    static void setCurrent(FileSystemCalls* calls);

protected:
    // Never deleted through this type; trivial, so the real calls outlive every static.
    ~FileSystemCalls() = default;
};

}  // namespace kv::files
