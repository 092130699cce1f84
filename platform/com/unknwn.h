#pragma once
// The root interfaces. Pure abstract, slots in declaration order, no virtual destructor:
// a destructor would add vtable slots and shift every method after it.
#include "platform/com/com_types.h"
#include "platform/com/guid.h"

struct IUnknown {
    virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) = 0;  // slot 0
    virtual ULONG STDMETHODCALLTYPE AddRef() = 0;                                    // slot 1
    virtual ULONG STDMETHODCALLTYPE Release() = 0;                                   // slot 2
};

struct IClassFactory : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) = 0;  // 3
    virtual HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) = 0;                                       // 4
};

using LPUNKNOWN = IUnknown*;
