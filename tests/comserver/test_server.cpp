// Entry points of the test server library.
#include "platform/com/server_exports.h"
#include "platform/com/server_registration.h"
#include "tests/comserver/test_object.h"

namespace {

kv::ServerModule g_module;

kv::ServerRegistration Registration() {
    kv::ServerRegistration server;
    server.clsid = CLSID_KvTestObject;
    server.description = QStringLiteral("KvTestObject Object");
    server.progId = QStringLiteral("KvTestServer.KvTestObject");
    server.libraryPath = kv::LibraryPathOf(reinterpret_cast<const void*>(&Registration));
    server.libid = LIBID_KvTestServer;
    server.typeLibName = QStringLiteral("KvTestServer");
    server.interfaces = {{IID_IKvTestObject, QStringLiteral("IKvTestObject")}};
    return server;
}

}  // namespace

// Holds no Qt objects past its own objects' lives, so the tests can watch it being unloaded.
KV_COM_SERVER_MAY_UNLOAD();

KV_COM_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
    return kv::GetClassObject<TestObject>(g_module, clsid, CLSID_KvTestObject, iid, object);
}

KV_COM_EXPORT HRESULT DllCanUnloadNow() {
    return g_module.canUnload() ? S_OK : S_FALSE;
}

KV_COM_EXPORT HRESULT DllRegisterServer() {
    return kv::RegisterInprocServer(Registration());
}

KV_COM_EXPORT HRESULT DllUnregisterServer() {
    return kv::UnregisterInprocServer(Registration());
}
