// Entry points of Orvanta.so, the in-process server of CoOrvanta.
#include "orvanta/com/co_orvanta.h"
#include "platform/com/inproc_server.h"
#include "platform/winwidgets/widget_message_dialog_service.h"

namespace {

// Fills the record that the inproc server writes to the registry: the description becomes the
// CLSID key's value, and the ProgID and CLSID keys point at each other, as the registration test
// reads back.
kv::ServerRegistration OrvantaServer() {
    kv::ServerRegistration server;
    server.description = QStringLiteral("CoOrvanta Object");
    server.progId = QStringLiteral("Orvanta.CoOrvanta");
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

// The search dialogs say what went wrong in message boxes.
void InstallOrvantaWindows() { kv::InstallMessageBoxes(); }

}  // namespace

// Wires the class, its CLSID, the registration record and the message-box setup into the library
// exports that the tests reach by name: DllRegisterServer, DllUnregisterServer, DllCanUnloadNow
// and the class object.
KV_COM_INPROC_SERVER(kv::orvanta::TCoOrvanta, CLSID_CoOrvanta, OrvantaServer, InstallOrvantaWindows)
