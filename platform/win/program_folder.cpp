#include "platform/win/program_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

namespace kv {
namespace {
QMutex g_mutex;
QString g_override;

QString executableFolder() {
    // The main program's own file; dladdr names it only as it was started (argv[0]).
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    if (!exe.isEmpty()) return QFileInfo(exe).absolutePath();
    return QCoreApplication::applicationDirPath();
}

// An in-process server is a library that exports DllGetClassObject itself (not through one of
// the libraries it depends on, which dlsym would search as well).
bool isInprocServer(const char* libraryPath, const void* base) {
    void* handle = dlopen(libraryPath, RTLD_LAZY | RTLD_NOLOAD);
    if (!handle) return false;
    const void* entry = dlsym(handle, "DllGetClassObject");
    Dl_info entryInfo{};
    const bool own = entry && dladdr(entry, &entryInfo) && entryInfo.dli_fbase == base;
    dlclose(handle);
    return own;
}

QString moduleFolder(const void* address) {
    Dl_info info{};
    link_map* module = nullptr;
    if (!address || !dladdr1(address, &info, reinterpret_cast<void**>(&module), RTLD_DL_LINKMAP) ||
        !module || !module->l_name || !*module->l_name)
        return executableFolder();  // the main program, or nothing we can place
    if (!isInprocServer(module->l_name, info.dli_fbase)) return executableFolder();
    return QFileInfo(QFile::decodeName(module->l_name)).absolutePath();
}
}  // namespace

void SetProgramFolderOverride(const QString& folder) {
    QMutexLocker lock(&g_mutex);
    g_override = folder;
}

QString ProgramFolderOf(const void* addressInModule) {
    {
        QMutexLocker lock(&g_mutex);
        if (!g_override.isEmpty()) return g_override;
    }
    // Not cached: a test server may be unloaded and another library loaded at its address.
    return moduleFolder(addressInModule);
}

}  // namespace kv
