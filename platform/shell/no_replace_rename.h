#pragma once
// A rename that never replaces an existing entry.
#include <QString>

namespace kv::shell {

// rename() that never replaces an existing entry: renameat2 with RENAME_NOREPLACE, or, on file
// systems without it, link + unlink for files and a checked rename for folders. 0 or an errno.
int RenameNoReplace(const QString& from, const QString& to);

}  // namespace kv::shell
