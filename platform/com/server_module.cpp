/*
 * Finds the absolute path of the loaded library or program that contains a given address, using
 * dladdr.
 */
#include "platform/com/server_module.h"

#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

namespace kv {

QString LibraryPathOf(const void* address) {
    Dl_info info{};
    if (!dladdr(address, &info) || !info.dli_fname)
        return QString();
    return QFileInfo(QFile::decodeName(info.dli_fname)).absoluteFilePath();
}

}  // namespace kv
