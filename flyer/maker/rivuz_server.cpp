// Entry points of the Rivuz server library.
#include "flyer/maker/co_flyer.h"
#include "platform/com/server_exports.h"
#include "platform/com/server_registration.h"

namespace {

kv::ServerModule g_module;

kv::ServerRegistration Registration() {
    kv::ServerRegistration server;
    server.clsid = CLSID_coFlyer;
    server.description = QStringLiteral("coFlyer Object");
    server.progId = QStringLiteral("Rivuz.coFlyer");
    server.libraryPath = kv::LibraryPathOf(reinterpret_cast<const void*>(&Registration));
    server.libid = LIBID_Rivuz;
    server.typeLibName = QStringLiteral("Rivuz");
    server.interfaces = {{IID_IcoFlyer, QStringLiteral("IcoFlyer")}};
    return server;
}

}  // namespace

KV_COM_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
    return kv::GetClassObject<kv::flyer::TcoFlyer>(g_module, clsid, CLSID_coFlyer, iid, object);
}

KV_COM_EXPORT HRESULT DllCanUnloadNow() { return g_module.canUnload() ? S_OK : S_FALSE; }

KV_COM_EXPORT HRESULT DllRegisterServer() { return kv::RegisterInprocServer(Registration()); }

KV_COM_EXPORT HRESULT DllUnregisterServer() { return kv::UnregisterInprocServer(Registration()); }
