/*
 * Declares the test object class. It implements IKvTestObject as a dual interface plus
 * ISupportErrorInfo, and takes its reference counting and module bookkeeping from a privately
 * inherited kv::ServerObject.
 */
#pragma once

#include "platform/com/dispatch_table.h"
#include "platform/com/server_module.h"
#include "tests/comserver/test_server_typelib.h"

class TestObject final : public IKvTestObject, public ISupportErrorInfo, private kv::ServerObject {
public:
    /* The module is handed to ServerObject, which ties the object to the server module that
       created it. */
    explicit TestObject(kv::ServerModule& module) : ServerObject(module) {}

    HRESULT QueryInterface(REFIID iid, void** object) override;
    /* Both IUnknown counting calls go to ServerObject's addRef and release. */
    ULONG AddRef() override { return addRef(); }
    ULONG Release() override { return release(); }

    HRESULT GetTypeInfoCount(UINT* count) override;
    HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
    HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override;
    HRESULT Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* excepInfo, UINT* argError) override;

    HRESULT Add(int32_t a, int32_t b, int32_t* sum) override;
    HRESULT Greet(BSTR name, BSTR* greeting) override;
    HRESULT Fail(int32_t code, BSTR message, int32_t* unused) override;
    HRESULT Count(VARIANT items, BSTR* first, int32_t* count) override;

    HRESULT InterfaceSupportsErrorInfo(REFIID iid) override;

    /* The table is static, so every instance shares one name and DISPID table. */
    static const kv::DispatchTable& dispatchTable();
};
