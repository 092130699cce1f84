/*
 * Replaces access() with a check of the file owner's permission bits only, installed through
 * setCurrent for the object's lifetime.
 */
#include "tests/support/unprivileged_access.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace kv::test {

UnprivilegedAccess::UnprivilegedAccess() { setCurrent(this); }

UnprivilegedAccess::~UnprivilegedAccess() { setCurrent(nullptr); }

int UnprivilegedAccess::access(const char* path, int mode) {
    struct stat st {};
    if (::stat(path, &st) != 0) return -1;
    // Each requested mode bit needs the matching owner bit; F_OK alone passes once stat succeeds.
    const bool allowed = (!(mode & R_OK) || (st.st_mode & S_IRUSR)) && (!(mode & W_OK) || (st.st_mode & S_IWUSR)) &&
                         (!(mode & X_OK) || (st.st_mode & S_IXUSR));
    if (allowed) return 0;
    errno = EACCES;
    return -1;
}

}  // namespace kv::test
