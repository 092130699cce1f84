#include "platform/files/user_folders.h"

#include <QDir>
#include <QStandardPaths>

#include "platform/files/private_files.h"

namespace kv::files {
namespace {

// The base folder as the freedesktop rules give it: the variable when it holds an absolute
// path, else its default below the home folder.
QString Made(const char* variable, const char* fallback) {
    QString base = qEnvironmentVariable(variable);
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) base = QDir::homePath() + QLatin1String(fallback);
    const QString folder = QDir::cleanPath(base) + QStringLiteral("/kestrova");
    // A folder that cannot be made shows up as the failure of the first file written in it.
    MakePrivateFolder(folder);
    return folder;
}

}  // namespace

QString UserDataFolder() { return Made("XDG_DATA_HOME", "/.local/share"); }

QString UserCacheFolder() { return Made("XDG_CACHE_HOME", "/.cache"); }

}  // namespace kv::files
