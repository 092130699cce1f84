#include "platform/win/program_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>

#include <unistd.h>

namespace kv {
namespace {
QMutex g_mutex;
QString g_override;

QString executableFolderUncached() {
    // /proc/self/exe works for programs and for libraries loaded into them alike.
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    if (!exe.isEmpty()) return QFileInfo(exe).absolutePath();
    return QCoreApplication::applicationDirPath();
}
}  // namespace

void SetProgramFolderOverride(const QString& folder) {
    QMutexLocker lock(&g_mutex);
    g_override = folder;
}

QString ExecutableFolder() {
    {
        QMutexLocker lock(&g_mutex);
        if (!g_override.isEmpty()) return g_override;
    }
    return executableFolderUncached();
}

QString ProgramFolder() { return ExecutableFolder(); }

QString ProgramDataFolder() {
    const QString folder = ProgramFolder();
    if (::access(QFile::encodeName(folder).constData(), W_OK) == 0) return folder;
    QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                   QStringLiteral("/kestrova");
    QDir().mkpath(data);
    return data;
}

}  // namespace kv
