#pragma once

#include "platform/com/hresult.h"
#include "platform/win/wintypes.h"

namespace kv::flyer {

// The window messages between the flyer dialog, the writer and the progress dialog.
constexpr UINT WM_STARTCREATION = WM_USER + 1;  // 1025, the dialog to itself: run the build
constexpr UINT WM_STEPIT = WM_USER + 2;         // 1026, wParam 0: a picture begins; 1: it was appended
constexpr UINT WM_FINISH = WM_USER + 3;         // 1027, wParam: the build's result
constexpr UINT WM_FILECOUNT = WM_USER + 4;      // 1028, wParam: the number of files

// The build's results are S_OK, E_FAIL, E_ABORT and this one: no files, nothing was built.
constexpr HRESULT kNoFiles = 1;

}  // namespace kv::flyer
