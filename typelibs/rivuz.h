#pragma once
// Type library "Rivuz": the flyer builder's creatable class and its dual interface, as callers
// import them.
#include "platform/com/oaidl.h"

constexpr GUID LIBID_Rivuz = kv::MakeGuid("{A4C83D7F-1B21-49E2-8459-538056E2FE57}");
constexpr CLSID CLSID_coFlyer = kv::MakeGuid("{FE83D5B5-E04D-4C65-B0B3-059C3E7A6809}");
constexpr IID IID_IcoFlyer = kv::MakeGuid("{63D1ED8C-9783-44A7-967B-0251B2C64AD9}");

// Dual interface; its methods follow the seven of IDispatch.
struct IcoFlyer : IDispatch {
    // slot 7, DISPID 1: builds a flyer from the file paths (a one-dimensional array of strings),
    // with its dialogs owned by the window hHandle; returns once the user closed them.
    virtual HRESULT STDMETHODCALLTYPE MakeFlyer(VARIANT avFileList, int32_t hHandle, HRESULT* HResult) = 0;
    // slot 8, DISPID 2: does nothing.
    virtual HRESULT STDMETHODCALLTYPE GetLastError(int32_t sErrorMsg) = 0;
};
