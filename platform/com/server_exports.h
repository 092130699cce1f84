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
