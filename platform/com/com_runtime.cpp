#include "platform/com/com_runtime.h"

#include "platform/com/server_exports.h"
#include "platform/com/server_registration.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace {

struct Apartment {
    int initCount = 0;
    DWORD model = COINIT_APARTMENTTHREADED;
};
thread_local Apartment t_apartment;
thread_local QString t_lastClassObjectError;

// Threads that may still be running a server's code after dropping one of its module's locks
// (the rest of a last Release: destructors and returns, which no lock covers), by the module's
// address. A thread counts here until it next comes back to the runtime's entry points (from
// outside that code, since the library it left has no object whose code it could be running)
// or ends; CoFreeUnusedLibraries unloads no library that holds a module counted here.
struct ThreadsLeaving {
    std::mutex mutex;
    std::map<const void*, int> byModule;
};

ThreadsLeaving& Leaving() {
    // Never destroyed: threads that end after the statics still give their counts back.
    static ThreadsLeaving* const leaving = new ThreadsLeaving;
    return *leaving;
}

struct ServersBeingLeft {
    std::vector<const void*> modules;
    ~ServersBeingLeft() { leaveAll(); }
    void leaveAll() {
        if (modules.empty())
            return;
        ThreadsLeaving& leaving = Leaving();
        std::lock_guard<std::mutex> guard(leaving.mutex);
        for (const void* module : modules) {
            auto found = leaving.byModule.find(module);
            if (found != leaving.byModule.end() && --found->second == 0)
                leaving.byModule.erase(found);
        }
        modules.clear();
    }
};
thread_local ServersBeingLeft t_serversBeingLeft;

// Called on the way into the runtime's entry points.
void LeftServers() {
    t_serversBeingLeft.leaveAll();
}

// True while a thread counted in ThreadsLeaving may be running code of the library loaded at
// `base`. Asked after the library's DllCanUnloadNow answered S_OK: a thread that dropped its
// last lock was counted before it did.
bool ThreadMayBeInside(const void* base) {
    std::vector<const void*> modules;
    {
        ThreadsLeaving& leaving = Leaving();
        std::lock_guard<std::mutex> guard(leaving.mutex);
        for (const auto& [module, threads] : leaving.byModule)
            modules.push_back(module);
    }
    // dladdr takes the loader's lock: not under ours, which a library's destructors may want.
    for (const void* module : modules) {
        Dl_info info{};
        if (dladdr(module, &info) && info.dli_fbase == base)
            return true;
    }
    return false;
}

// One server library this process loaded. The table holds one dlopen reference; `pins` counts
// calls into the library that are in progress (class object requests, DllCanUnloadNow), during
// which it is never unloaded.
struct LoadedServer {
    QString path;
    void* handle = nullptr;
    DllGetClassObjectFunc getClassObject = nullptr;
    DllCanUnloadNowFunc canUnloadNow = nullptr;
    const void* base = nullptr;  // where the library is mapped
    bool mayUnload = false;  // the library opted in; all others are loaded RTLD_NODELETE
    int pins = 0;
    // When DllCanUnloadNow first answered S_OK with no use since; empty otherwise.
    std::optional<std::chrono::steady_clock::time_point> idleSince;
};

// Server libraries this process loaded, by path.
struct ServerTable {
    std::mutex mutex;
    std::map<QString, std::shared_ptr<LoadedServer>> servers;
    // The second S_OK of DllCanUnloadNow must come this long after the first: a thread whose
    // last Release took the module count to zero may still be returning through the server.
    std::chrono::milliseconds unloadDelay{10000};
};

ServerTable& Servers() {
    static ServerTable table;
    return table;
}

HRESULT Fail(HRESULT hr, const QString& why) {
    t_lastClassObjectError = why;
    return hr;
}

// Pins the library at `path` if it is in the table; false if it is not.
bool PinLoaded(ServerTable& table, const QString& path, std::shared_ptr<LoadedServer>* pinned) {
    auto found = table.servers.find(path);
    if (found == table.servers.end())
        return false;
    ++found->second->pins;
    found->second->idleSince.reset();  // in use again: the unload delay starts afresh
    *pinned = found->second;
    return true;
}

// Answers the loaded library, pinned: the caller unpins it when its call into it has returned.
HRESULT LoadAndPinServer(const QString& path, std::shared_ptr<LoadedServer>* pinned) {
    ServerTable& table = Servers();
    {
        std::lock_guard<std::mutex> guard(table.mutex);
        if (PinLoaded(table, path, pinned))
            return S_OK;
    }
    // Loading runs the library's static initialisers, which may call the runtime: never under
    // the table's lock. Two threads may load the same library at once; the loader counts both
    // opens, and the one that comes second to the table drops its own.
    const QByteArray file = QFile::encodeName(path);
    void* handle = dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return Fail(CO_E_DLLNOTFOUND, QStringLiteral("Cannot load the server library %1: %2")
                                          .arg(path, QString::fromLocal8Bit(dlerror())));
    auto server = std::make_shared<LoadedServer>();
    server->path = path;
    server->handle = handle;
    server->getClassObject = reinterpret_cast<DllGetClassObjectFunc>(dlsym(handle, "DllGetClassObject"));
    server->canUnloadNow = reinterpret_cast<DllCanUnloadNowFunc>(dlsym(handle, "DllCanUnloadNow"));
    Dl_info info{};
    if (server->getClassObject && dladdr(reinterpret_cast<const void*>(server->getClassObject), &info))
        server->base = info.dli_fbase;
    if (!server->getClassObject) {
        dlclose(handle);
        return Fail(CO_E_ERRORINDLL,
                    QStringLiteral("The server library %1 does not export DllGetClassObject").arg(path));
    }
    // Qt keeps pointers into the libraries that use it (deferred deletes, posted events,
    // connections, metatypes): such a server stays mapped for the life of the process.
    server->mayUnload = dlsym(handle, "DllMayUnload") != nullptr;
    if (!server->mayUnload) {
        if (void* pin = dlopen(file.constData(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE))
            dlclose(pin);
    }
    {
        std::lock_guard<std::mutex> guard(table.mutex);
        if (!PinLoaded(table, path, pinned)) {
            server->pins = 1;
            table.servers.emplace(path, server);
            *pinned = std::move(server);
            return S_OK;
        }
    }
    dlclose(handle);  // another thread's open holds the library
    return S_OK;
}

void Unpin(LoadedServer& server) {
    std::lock_guard<std::mutex> guard(Servers().mutex);
    --server.pins;
}

}  // namespace

HRESULT CoInitialize(void* reserved) {
    return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED);
}

HRESULT CoInitializeEx(void*, DWORD coInit) {
    LeftServers();
    const DWORD model = coInit & COINIT_APARTMENTTHREADED;
    if (t_apartment.initCount > 0 && t_apartment.model != model)
        return RPC_E_CHANGED_MODE;
    t_apartment.model = model;
    return t_apartment.initCount++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize() {
    LeftServers();
    if (t_apartment.initCount > 0)
        --t_apartment.initCount;
}

HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void*, REFIID iid, void** object) {
    LeftServers();
    t_lastClassObjectError.clear();
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (t_apartment.initCount == 0)
        return Fail(CO_E_NOTINITIALIZED, QStringLiteral("CoInitialize has not been called on this thread"));
    const QString clsidText = kv::GuidToString(clsid);
    if (!(context & CLSCTX_INPROC))
        return Fail(REGDB_E_CLASSNOTREG,
                    QStringLiteral("Class %1 has no server of the requested context %2 (only in-process servers exist)")
                        .arg(clsidText)
                        .arg(context));
    const QString path = kv::InprocServerPath(clsid);
    if (path.isEmpty())
        return Fail(REGDB_E_CLASSNOTREG, QStringLiteral("Class %1 is not registered").arg(clsidText));
    if (!QFileInfo(path).isAbsolute())
        return Fail(CO_E_DLLNOTFOUND,
                    QStringLiteral("The server library %1 of class %2 is not an absolute path").arg(path, clsidText));
    std::shared_ptr<LoadedServer> server;
    const HRESULT loaded = LoadAndPinServer(path, &server);
    if (FAILED(loaded))
        return loaded;
    const HRESULT hr = server->getClassObject(clsid, iid, object);
    Unpin(*server);
    if (FAILED(hr))
        return Fail(hr, QStringLiteral("DllGetClassObject of %1 failed for class %2 (0x%3)")
                            .arg(path, clsidText)
                            .arg(uint32_t(hr), 8, 16, QLatin1Char('0')));
    return hr;
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    IClassFactory* factory = nullptr;
    HRESULT hr = CoGetClassObject(clsid, context, nullptr, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (FAILED(hr))
        return hr;
    hr = factory->CreateInstance(outer, iid, object);
    factory->Release();
    if (FAILED(hr))
        return Fail(hr, QStringLiteral("The class factory of %1 could not create the object (0x%2)")
                            .arg(kv::GuidToString(clsid))
                            .arg(uint32_t(hr), 8, 16, QLatin1Char('0')));
    return hr;
}

void CoFreeUnusedLibraries() {
    LeftServers();
    ServerTable& table = Servers();
    // DllCanUnloadNow runs outside the table lock (it is server code and may call back into
    // the runtime), with the server pinned so that no other thread unloads it meanwhile.
    std::vector<std::shared_ptr<LoadedServer>> candidates;
    {
        std::lock_guard<std::mutex> guard(table.mutex);
        for (auto& [path, server] : table.servers) {
            if (server->mayUnload && server->canUnloadNow && server->pins == 0) {
                ++server->pins;
                candidates.push_back(server);
            }
        }
    }
    std::vector<void*> unloaded;
    for (const auto& server : candidates) {
        const bool idle = server->canUnloadNow() == S_OK && !ThreadMayBeInside(server->base);
        const auto now = std::chrono::steady_clock::now();
        std::lock_guard<std::mutex> guard(table.mutex);
        --server->pins;
        if (!idle) {
            server->idleSince.reset();
        } else if (!server->idleSince) {
            server->idleSince = now;
        } else if (now - *server->idleSince >= table.unloadDelay && server->pins == 0) {
            // Out of the table first: a new request loads it again (dlopen then only counts up
            // until the dlclose below has run).
            unloaded.push_back(server->handle);
            table.servers.erase(server->path);
        }
    }
    // Unloading runs the library's destructors, which may call back into the runtime.
    for (void* handle : unloaded)
        dlclose(handle);
}

void* CoTaskMemAlloc(size_t size) {
    return std::malloc(size);
}

void CoTaskMemFree(void* memory) {
    std::free(memory);
}

namespace kv {

namespace detail {

void NoteThreadLeavingServer(const void* module) {
    auto& modules = t_serversBeingLeft.modules;
    for (const void* noted : modules)
        if (noted == module)
            return;
    ThreadsLeaving& leaving = Leaving();
    std::lock_guard<std::mutex> guard(leaving.mutex);
    ++leaving.byModule[module];
    modules.push_back(module);
}

}  // namespace detail

QString LastClassObjectError() {
    return t_lastClassObjectError;
}

std::chrono::milliseconds SetServerUnloadDelay(std::chrono::milliseconds delay) {
    ServerTable& table = Servers();
    std::lock_guard<std::mutex> guard(table.mutex);
    return std::exchange(table.unloadDelay, delay);
}

}  // namespace kv
