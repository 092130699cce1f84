#pragma once
// Apartments, class objects and in-process server libraries. A class is found through
// HKCR\CLSID\{clsid}\InprocServer32, whose default value (an absolute path) names the server
// library; see CoFreeUnusedLibraries for how long the library stays loaded.
#include "platform/com/unknwn.h"

#include <QString>

#include <chrono>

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
// Unloads the server libraries that opted in to unloading (DllMayUnload, see server_exports.h)
// and whose DllCanUnloadNow answered S_OK on two calls at least the unload delay apart, with no
// use of the server in between. Other servers stay loaded once loaded.
void CoFreeUnusedLibraries();

void* CoTaskMemAlloc(size_t size);
void CoTaskMemFree(void* memory);

namespace kv {

// Why the last CoGetClassObject/CoCreateInstance on this thread failed, in words (the library
// path and the loader's message), for callers that show or log it. Empty after a success.
QString LastClassObjectError();

// How long a server must stay unused between the two S_OK answers of DllCanUnloadNow before
// CoFreeUnusedLibraries unloads it (10 seconds unless changed); answers the previous delay.
std::chrono::milliseconds SetServerUnloadDelay(std::chrono::milliseconds delay);

}  // namespace kv
