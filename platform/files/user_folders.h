#pragma once
// Where the programs keep what they make for the user, never beside the programs: History.txt
// and "My Slideshows" in the user's data folder (XDG_DATA_HOME/kestrova), the thumbnail cache
// in the user's cache folder (XDG_CACHE_HOME/kestrova). Both are made on first use and kept
// private (0700). Tests point the two variables at temporary folders.
#include <QString>

namespace kv::files {

QString UserDataFolder();
QString UserCacheFolder();

}  // namespace kv::files
