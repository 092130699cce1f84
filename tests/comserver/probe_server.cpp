// A server library that serves no class but reports what the platform looks like from inside it.
#include "platform/com/server_exports.h"
#include "platform/registry/winreg.h"
#include "platform/win/message_dialog.h"
#include "platform/win/program_folder.h"
#include "platform/win/window_handles.h"
#include "tests/comserver/platform_probe.h"

namespace {

LONG WriteUserString(const QString& path, const QString& value) {
    HKEY key = 0;
    LONG result = RegCreateKeyEx(HKEY_CURRENT_USER, path, KEY_WRITE, &key);
    if (result != ERROR_SUCCESS)
        return result;
    result = RegSetString(key, QString(), value);
    RegCloseKey(key);
    return result;
}

const PlatformProbe kProbe{
    [](HWND handle) -> BOOL { return kv::IsWindow(handle) ? TRUE : FALSE; },
    [](HWND handle, UINT msg, WPARAM wParam, LPARAM lParam) { return PostMessage(handle, msg, wParam, lParam); },
    [] { return int(kv::WindowMessageEvent::eventType()); },
    WriteUserString,
    [](const QString& text) { return kv::MessageDlg(text, kv::MsgDlgType::Confirmation, kv::mbYes | kv::mbNo); },
    [] { return kv::ProgramFolder(); },
};

}  // namespace

KV_COM_EXPORT const PlatformProbe* KvPlatformProbe() {
    return &kProbe;
}

KV_COM_EXPORT HRESULT DllGetClassObject(REFCLSID, REFIID, void** object) {
    if (object)
        *object = nullptr;
    return CLASS_E_CLASSNOTAVAILABLE;
}

// Idle at once; as a server that did not opt in to unloading it stays loaded all the same.
KV_COM_EXPORT HRESULT DllCanUnloadNow() {
    return S_OK;
}
