#pragma once
#include <QString>

namespace kv::explorer {

// The file mask test of the list view's filters: "*" any run, "?" one character, "[abc]" or
// "[a-z]" a set or range, "[!...]" its complement; letters without regard to case. "*.*" is "*",
// so it also accepts names without a dot.
bool MatchesFileMask(const QString& mask, const QString& fileName);

}  // namespace kv::explorer
