#pragma once
// Tests often run as the superuser, who may write any file. While one of these lives, the safe
// writer judges permissions as an ordinary owner of the files would: a file without its owner's
// write bit is read-only.
#include "platform/files/file_system_calls.h"

namespace kv::test {

class UnprivilegedAccess : public kv::files::FileSystemCalls {
public:
    UnprivilegedAccess();
    ~UnprivilegedAccess();
    UnprivilegedAccess(const UnprivilegedAccess&) = delete;
    UnprivilegedAccess& operator=(const UnprivilegedAccess&) = delete;

    int access(const char* path, int mode) override;
};

}  // namespace kv::test
