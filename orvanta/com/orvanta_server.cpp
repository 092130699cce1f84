// Entry points of Orvanta.so, the in-process server of CoOrvanta.
#include "orvanta/com/co_orvanta.h"
#include "platform/com/server_exports.h"
#include "platform/com/server_registration.h"

namespace {

kv::ServerModule g_module;

kv::ServerRegistration Registration() {
    kv::ServerRegistration server;
    server.clsid = CLSID_CoOrvanta;
    server.description = QStringLiteral("CoOrvanta Object");
    server.progId = QStringLiteral("Orvanta.CoOrvanta");
    server.libraryPath = kv::LibraryPathOf(reinterpret_cast<const void*>(&Registration));
    server.libid = LIBID_Orvanta;
    server.typeLibName = QStringLiteral("Orvanta");
    server.interfaces = {
        {IID_IRegistry1, QStringLiteral("IRegistry1")},
        {IID_IDialogs1, QStringLiteral("IDialogs1")},
        {IID_IRegistry2, QStringLiteral("IRegistry2")},
        {IID_IOleUtils1, QStringLiteral("IOleUtils1")},
        {IID_ISearchDlg1, QStringLiteral("ISearchDlg1")},
        {IID_ITranslator1, QStringLiteral("ITranslator1")},
        {IID_ISearchDlg2, QStringLiteral("ISearchDlg2")},
        {IID_ISearchDlgModal1, QStringLiteral("ISearchDlgModal1")},
        {IID_ISearchDlgNM1, QStringLiteral("ISearchDlgNM1")},
        {IID_ISearchDlgModal2, QStringLiteral("ISearchDlgModal2")},
    };
    return server;
}

}  // namespace

KV_COM_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
    return kv::GetClassObject<kv::orvanta::CoOrvanta>(g_module, clsid, CLSID_CoOrvanta, iid, object);
}

// S_OK only while no object, no class factory and no server lock is alive.
KV_COM_EXPORT HRESULT DllCanUnloadNow() {
    return g_module.canUnload() ? S_OK : S_FALSE;
}

KV_COM_EXPORT HRESULT DllRegisterServer() {
    return kv::RegisterInprocServer(Registration());
}

KV_COM_EXPORT HRESULT DllUnregisterServer() {
    return kv::UnregisterInprocServer(Registration());
}
