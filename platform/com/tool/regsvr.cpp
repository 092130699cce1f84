// regsvr: registers or unregisters an in-process COM server library by calling its
// DllRegisterServer or DllUnregisterServer.
//   regsvr LIB       register
//   regsvr /u LIB    unregister
//   regsvr --help    usage on standard output
#include "platform/com/error_info.h"
#include "platform/com/server_exports.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <dlfcn.h>

namespace {

enum ExitCode { kOk = 0, kUsage = 1, kCannotLoad = 2, kNoEntryPoint = 3, kCallFailed = 4 };

void PrintUsage(QTextStream& stream) {
    stream << "Usage: regsvr [/u] LIBRARY\n"
              "  regsvr LIBRARY      calls DllRegisterServer of the library\n"
              "  regsvr /u LIBRARY   calls DllUnregisterServer of the library\n"
              "  regsvr --help       shows this text\n";
}

int Usage(QTextStream& err) {
    PrintUsage(err);
    return kUsage;
}

bool IsHelp(const QString& arg) {
    return arg == QLatin1String("--help") || arg == QLatin1String("-h") ||
           arg == QLatin1String("/?") || arg == QLatin1String("-?");
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    QStringList args = app.arguments().mid(1);
    bool unregister = false;
    QString library;
    for (const QString& arg : args) {
        if (IsHelp(arg)) {
            PrintUsage(out);
            return kOk;
        }
    }
    for (const QString& arg : args) {
        // A long option is never a library name; a path that starts with "--" can be given as
        // "./--name".
        if (arg.startsWith(QLatin1String("--"))) {
            err << "regsvr: unknown option '" << arg << "'\n";
            return Usage(err);
        }
        // Switches are one letter; anything longer is a path (absolute paths begin with '/').
        const bool isSwitch = arg.size() == 2 && (arg[0] == QLatin1Char('/') || arg[0] == QLatin1Char('-'));
        if (isSwitch && arg[1].toLower() == QLatin1Char('u')) {
            unregister = true;
        } else if (isSwitch) {
            err << "regsvr: unknown switch '" << arg << "'\n";
            return Usage(err);
        } else if (library.isEmpty()) {
            library = arg;
        } else {
            err << "regsvr: unexpected argument '" << arg << "'\n";
            return Usage(err);
        }
    }
    if (library.isEmpty())
        return Usage(err);

    // dlopen searches the library path for a bare name; a file the user names is meant as given.
    const QFileInfo file(library);
    const QString path = file.exists() ? file.absoluteFilePath() : library;
    // Kept mapped until the tool exits, as the runtime keeps servers: Qt may still hold pointers
    // into a server that uses it when the dlclose below runs.
    void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
        err << "regsvr: cannot load the library " << path << ": " << QString::fromLocal8Bit(dlerror()) << "\n";
        return kCannotLoad;
    }
    const char* entryName = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    auto entry = reinterpret_cast<DllRegisterServerFunc>(dlsym(handle, entryName));
    if (!entry) {
        err << "regsvr: the library " << path << " does not export " << entryName << "\n";
        dlclose(handle);
        return kNoEntryPoint;
    }
    const HRESULT hr = entry();
    const QString reason = kv::TakeErrorDescription();
    dlclose(handle);
    if (FAILED(hr)) {
        err << "regsvr: " << entryName << " in " << path << " failed with error 0x"
            << QString::number(uint32_t(hr), 16).toUpper().rightJustified(8, QLatin1Char('0'));
        if (!reason.isEmpty())
            err << ": " << reason;
        err << "\n";
        return kCallFailed;
    }
    out << entryName << " in " << path << " succeeded.\n";
    return kOk;
}
