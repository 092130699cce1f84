/*
 * Implements the test COM object, which is reachable through IKvTestObject, IDispatch or
 * ISupportErrorInfo. The IDispatch calls are forwarded to one static DispatchTable, which maps
 * names to DISPIDs and invokes the matching interface member. Each of the four methods runs its
 * body inside call, together with IID_IKvTestObject, so anything the body throws is handled there.
 * InterfaceSupportsErrorInfo confirms error information for that interface alone.
 */
#include "tests/comserver/test_object.h"

#include "platform/com/ole_variant.h"

HRESULT TestObject::QueryInterface(REFIID iid, void** object) {
    if (!object)
        return E_POINTER;
    // IUnknown and IDispatch answer with the IKvTestObject pointer, so the three share one
    // identity. ISupportErrorInfo is a separate base and needs its own cast.
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IKvTestObject)
        *object = static_cast<IKvTestObject*>(this);
    else if (iid == IID_ISupportErrorInfo)
        *object = static_cast<ISupportErrorInfo*>(this);
    else {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // The object is AddRef'd only on success, and the caller releases it.
    AddRef();
    return S_OK;
}

const kv::DispatchTable& TestObject::dispatchTable() {
    // The table is a function-local static, built once on first use. Its DISPIDs 1 to 4 match the
    // slot comments in the type library header.
    static const kv::DispatchTable table{IID_IKvTestObject,
                                         {
                                             kv::DispMember<&IKvTestObject::Add>("Add", 1),
                                             kv::DispMember<&IKvTestObject::Greet>("Greet", 2),
                                             kv::DispMember<&IKvTestObject::Fail>("Fail", 3),
                                             kv::DispMember<&IKvTestObject::Count>("Count", 4),
                                         }};
    return table;
}

HRESULT TestObject::GetTypeInfoCount(UINT* count) {
    return dispatchTable().GetTypeInfoCount(count);
}

// No type information is offered; *info is nulled so that a caller never releases an unset
// pointer.
HRESULT TestObject::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
    if (info)
        *info = nullptr;
    return E_NOTIMPL;
}

HRESULT TestObject::GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
    return dispatchTable().GetIDsOfNames(iid, names, count, ids);
}

HRESULT TestObject::Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                           EXCEPINFO* excepInfo, UINT* argError) {
    // Passing this as IKvTestObject* lets the table call members through that interface's vtable.
    return dispatchTable().Invoke(static_cast<IKvTestObject*>(this), id, iid, flags, params, result,
                                  excepInfo, argError);
}

HRESULT TestObject::Add(int32_t a, int32_t b, int32_t* sum) {
    return call([&] { *sum = a + b; }, IID_IKvTestObject);
}

// *greeting is cleared before the body runs, so a failure leaves a null out-pointer.
HRESULT TestObject::Greet(BSTR name, BSTR* greeting) {
    *greeting = nullptr;
    return call([&] { *greeting = kv::BstrFromQString(QStringLiteral("Hello, ") + kv::BstrToQString(name)); },
                        IID_IKvTestObject);
}

HRESULT TestObject::Fail(int32_t code, BSTR message, int32_t* unused) {
    return call(
        [&] {
            *unused = 7;  // written before the failure: the caller keeps it
            const QString text = kv::BstrToQString(message);
            // Negative codes are failure HRESULTs and travel in EOleError. Any other code, such as
            // 5, becomes a runtime_error.
            if (code < 0)
                throw kv::EOleError(text, code);
            throw std::runtime_error(text.toStdString());
        },
        IID_IKvTestObject);
}

HRESULT TestObject::Count(VARIANT items, BSTR* first, int32_t* count) {
    *first = nullptr;
    return call(
        [&] {
            const kv::Variant list(items);
            *count = list.highBound(1) - list.lowBound(1) + 1;
            if (*count > 0)
                *first = kv::BstrFromQString(list.element({list.lowBound(1)}).toString());
        },
        IID_IKvTestObject);
}

HRESULT TestObject::InterfaceSupportsErrorInfo(REFIID iid) {
    // Any other interface gets S_FALSE.
    return iid == IID_IKvTestObject ? S_OK : S_FALSE;
}
