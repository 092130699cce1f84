#pragma once
// The four entry points of a server library that serves one class, written once. In one source
// file of the library, at file scope:
//
//   kv::ServerRegistration FlyerServer() { ... names, type library, interfaces ... }
//   void InstallFlyerWindows() { kv::InstallMessageBoxes(); }
//   KV_COM_INPROC_SERVER(kv::flyer::TcoFlyer, CLSID_coFlyer, FlyerServer, InstallFlyerWindows)
//
// The start-up function installs the window services the server's objects use (message boxes,
// menus); it runs once, on the first DllGetClassObject, in whatever thread asks first. A server
// that shows no windows passes kv::NoWindowServices.
// DllGetClassObject hands out a class factory of ObjectClass for classId,
// DllCanUnloadNow answers S_OK only while no object, class factory or server lock is alive, and
// DllRegisterServer / DllUnregisterServer write and remove the registration with this library's
// class and own path filled in.
#include "platform/com/server_exports.h"
#include "platform/com/server_module.h"
#include "platform/com/server_registration.h"

namespace kv {
inline void NoWindowServices() {}
}  // namespace kv

#define KV_COM_INPROC_SERVER(ObjectClass, classId, describe, startUp)                                     \
    namespace {                                                                                     \
    kv::ServerModule g_kvServerModule;                                                              \
    /* The address of this function lies in the library itself, whoever else exports the names. */ \
    kv::ServerRegistration KvServerRegistration() {                                                 \
        kv::ServerRegistration server = describe();                                                 \
        server.clsid = classId;                                                                     \
        server.libraryPath = kv::LibraryPathOf(reinterpret_cast<const void*>(&KvServerRegistration)); \
        return server;                                                                              \
    }                                                                                               \
    }                                                                                               \
    KV_COM_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {            \
        /* A function-local static, not std::call_once: that one's thunk would be exported. */     \
        static const bool started = (startUp(), true);                                              \
        (void)started;                                                                              \
        return kv::GetClassObject<ObjectClass>(g_kvServerModule, clsid, classId, iid, object); \
    }                                                                                               \
    KV_COM_EXPORT HRESULT DllCanUnloadNow() { return g_kvServerModule.canUnload() ? S_OK : S_FALSE; } \
    KV_COM_EXPORT HRESULT DllRegisterServer() { return kv::RegisterInprocServer(KvServerRegistration()); } \
    KV_COM_EXPORT HRESULT DllUnregisterServer() { return kv::UnregisterInprocServer(KvServerRegistration()); }
