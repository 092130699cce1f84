// Entry points of the Rivuz server library.
#include "flyer/maker/co_flyer.h"
#include "flyer/maker/rivuz_registration.h"
#include "platform/com/inproc_server.h"
#include "platform/winwidgets/widget_message_dialog_service.h"

namespace {
// The flyer dialogs say what went wrong in message boxes.
void InstallRivuzWindows() { kv::InstallMessageBoxes(); }
}  // namespace

KV_COM_INPROC_SERVER(kv::flyer::TcoFlyer, CLSID_coFlyer, kv::flyer::RivuzRegistration, InstallRivuzWindows)
