#pragma once
// Type library of the test server: one creatable class with one dual interface.
#include "platform/com/oaidl.h"

constexpr GUID LIBID_KvTestServer = kv::MakeGuid("{5B7E2C41-8D3A-4F6B-9E21-3C4D5A6B7C80}");
constexpr CLSID CLSID_KvTestObject = kv::MakeGuid("{5B7E2C42-8D3A-4F6B-9E21-3C4D5A6B7C80}");
constexpr IID IID_IKvTestObject = kv::MakeGuid("{5B7E2C43-8D3A-4F6B-9E21-3C4D5A6B7C80}");

// Dual interface; methods follow the seven of IDispatch.
struct IKvTestObject : IDispatch {
    // slot 7, DISPID 1: sum := a + b
    virtual HRESULT STDMETHODCALLTYPE Add(int32_t a, int32_t b, int32_t* sum) = 0;
    // slot 8, DISPID 2: greeting := "Hello, " + name
    virtual HRESULT STDMETHODCALLTYPE Greet(BSTR name, BSTR* greeting) = 0;
    // slot 9, DISPID 3: always fails with message as error information; a failure code makes
    // the method answer that code, any other code gives E_UNEXPECTED
    virtual HRESULT STDMETHODCALLTYPE Fail(int32_t code, BSTR message, int32_t* unused) = 0;
    // slot 10, DISPID 4: the number of elements of a one-dimensional array, whose first element
    // is handed back as text in first
    virtual HRESULT STDMETHODCALLTYPE Count(VARIANT items, BSTR* first, int32_t* count) = 0;
};
