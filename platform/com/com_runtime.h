#pragma once
// Apartments, class objects and in-process server libraries. A class is found through
// HKCR\CLSID\{clsid}\InprocServer32, whose default value names the server library; the library
// stays loaded until CoFreeUnusedLibraries finds that its DllCanUnloadNow answers S_OK.
#include "platform/com/unknwn.h"

#include <QString>

constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
constexpr DWORD CLSCTX_INPROC = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER;
constexpr DWORD CLSCTX_ALL = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER;

constexpr DWORD COINIT_MULTITHREADED = 0x0;
constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;

constexpr HRESULT RPC_E_CHANGED_MODE = static_cast<int32_t>(0x80010106u);

// Per thread: the first call answers S_OK, later ones S_FALSE; each needs its CoUninitialize.
// A call with another threading model than the thread's answers RPC_E_CHANGED_MODE.
HRESULT CoInitialize(void* reserved);
HRESULT CoInitializeEx(void* reserved, DWORD coInit);
void CoUninitialize();

// Only in-process servers exist: a context without CLSCTX_INPROC_SERVER or
// CLSCTX_INPROC_HANDLER answers REGDB_E_CLASSNOTREG, as does a class that is not registered.
// A thread that has not called CoInitialize(Ex) gets CO_E_NOTINITIALIZED.
HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void* serverInfo, REFIID iid, void** object);
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** object);
// Unloads every server library whose DllCanUnloadNow answers S_OK.
void CoFreeUnusedLibraries();

void* CoTaskMemAlloc(size_t size);
void CoTaskMemFree(void* memory);

namespace kv {

// Why the last CoGetClassObject/CoCreateInstance on this thread failed, in words (the library
// path and the loader's message), for callers that show or log it. Empty after a success.
QString LastClassObjectError();

}  // namespace kv
