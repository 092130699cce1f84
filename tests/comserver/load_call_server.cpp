// A server library whose static initialisers call the COM runtime while the library is being
// loaded: they ask for the test server's class object.
#include "platform/com/com_runtime.h"
#include "platform/com/server_exports.h"
#include "tests/comserver/test_server_typelib.h"

namespace {

const HRESULT g_loadTimeCall = [] {
    IClassFactory* factory = nullptr;
    const HRESULT hr = CoGetClassObject(CLSID_KvTestObject, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                                        reinterpret_cast<void**>(&factory));
    if (factory)
        factory->Release();
    return hr;
}();

}  // namespace

// Serves no class; answers with the load-time call's failure, or CLASS_E_CLASSNOTAVAILABLE when
// that call succeeded.
KV_COM_EXPORT HRESULT DllGetClassObject(REFCLSID, REFIID, void** object) {
    if (object)
        *object = nullptr;
    return FAILED(g_loadTimeCall) ? g_loadTimeCall : CLASS_E_CLASSNOTAVAILABLE;
}

KV_COM_EXPORT HRESULT DllCanUnloadNow() {
    return S_OK;
}
