#include "platform/com/com_runtime.h"

#include "platform/com/server_exports.h"
#include "platform/com/server_registration.h"

#include <QByteArray>
#include <QFile>
#include <QDebug>

#include <dlfcn.h>

#include <cstdlib>
#include <map>
#include <mutex>

namespace {

struct Apartment {
    int initCount = 0;
    DWORD model = COINIT_APARTMENTTHREADED;
};
thread_local Apartment t_apartment;
thread_local QString t_lastClassObjectError;

struct LoadedServer {
    void* handle = nullptr;
    DllGetClassObjectFunc getClassObject = nullptr;
    DllCanUnloadNowFunc canUnloadNow = nullptr;
};

// Server libraries this process loaded, by path. The table holds one dlopen reference each.
struct ServerTable {
    std::mutex mutex;
    std::map<QString, LoadedServer> servers;
};

ServerTable& Servers() {
    static ServerTable table;
    return table;
}

HRESULT Fail(HRESULT hr, const QString& why) {
    t_lastClassObjectError = why;
    return hr;
}

HRESULT LoadServer(const QString& path, LoadedServer* loaded) {
    ServerTable& table = Servers();
    std::lock_guard<std::mutex> guard(table.mutex);
    auto found = table.servers.find(path);
    if (found != table.servers.end()) {
        *loaded = found->second;
        return S_OK;
    }
    void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return Fail(CO_E_DLLNOTFOUND, QStringLiteral("Cannot load the server library %1: %2")
                                          .arg(path, QString::fromLocal8Bit(dlerror())));
    LoadedServer server;
    server.handle = handle;
    server.getClassObject = reinterpret_cast<DllGetClassObjectFunc>(dlsym(handle, "DllGetClassObject"));
    server.canUnloadNow = reinterpret_cast<DllCanUnloadNowFunc>(dlsym(handle, "DllCanUnloadNow"));
    if (!server.getClassObject) {
        dlclose(handle);
        return Fail(CO_E_ERRORINDLL,
                    QStringLiteral("The server library %1 does not export DllGetClassObject").arg(path));
    }
    table.servers.emplace(path, server);
    *loaded = server;
    return S_OK;
}

}  // namespace

HRESULT CoInitialize(void* reserved) {
    return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED);
}

HRESULT CoInitializeEx(void*, DWORD coInit) {
    const DWORD model = coInit & COINIT_APARTMENTTHREADED;
    if (t_apartment.initCount > 0 && t_apartment.model != model)
        return RPC_E_CHANGED_MODE;
    t_apartment.model = model;
    return t_apartment.initCount++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize() {
    if (t_apartment.initCount > 0)
        --t_apartment.initCount;
}

HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void*, REFIID iid, void** object) {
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
    LoadedServer server;
    const HRESULT loaded = LoadServer(path, &server);
    if (FAILED(loaded))
        return loaded;
    const HRESULT hr = server.getClassObject(clsid, iid, object);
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
    ServerTable& table = Servers();
    std::lock_guard<std::mutex> guard(table.mutex);
    for (auto it = table.servers.begin(); it != table.servers.end();) {
        const LoadedServer& server = it->second;
        if (server.canUnloadNow && server.canUnloadNow() == S_OK) {
            dlclose(server.handle);
            it = table.servers.erase(it);
        } else {
            ++it;
        }
    }
}

void* CoTaskMemAlloc(size_t size) {
    return std::malloc(size);
}

void CoTaskMemFree(void* memory) {
    std::free(memory);
}

namespace kv {

QString LastClassObjectError() {
    return t_lastClassObjectError;
}

}  // namespace kv
