#pragma once
// The four entry points an in-process server library exports, and their types for dlsym.
#include "platform/com/unknwn.h"

#define KV_COM_EXPORT extern "C" __attribute__((visibility("default")))

using DllGetClassObjectFunc = HRESULT (*)(REFCLSID clsid, REFIID iid, void** object);
using DllCanUnloadNowFunc = HRESULT (*)();
using DllRegisterServerFunc = HRESULT (*)();
using DllUnregisterServerFunc = HRESULT (*)();

// A server library defines these with KV_COM_EXPORT in front:
//   KV_COM_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object);
//   KV_COM_EXPORT HRESULT DllCanUnloadNow();
//   KV_COM_EXPORT HRESULT DllRegisterServer();
//   KV_COM_EXPORT HRESULT DllUnregisterServer();

// A server whose code leaves nothing behind that outlives its objects (no QObjects, widgets,
// posted events, connections or Qt metatypes) may let CoFreeUnusedLibraries unload it by
// exporting this; every other server stays loaded once loaded.
#define KV_COM_SERVER_MAY_UNLOAD() KV_COM_EXPORT const int DllMayUnload = 1
