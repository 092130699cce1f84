#pragma once
// Table-driven IDispatch: each member of a dual interface is (name, DISPID, invoker), where the
// invoker is generated from the interface's own method, so late-bound calls go through exactly
// the code that early-bound vtable calls reach. Names resolve without regard to case.
#include "platform/com/error_info.h"
#include "platform/com/oaidl.h"

#include <QString>

#include <cstring>
#include <initializer_list>
#include <tuple>
#include <type_traits>
#include <vector>

namespace kv {

using DispatchInvoker = HRESULT (*)(void* object, const IID& iid, DISPPARAMS* params, VARIANT* result,
                                    EXCEPINFO* excepInfo, UINT* argError);

struct DispatchMember {
    QString name;
    DISPID dispid;
    int slot;  // the method's vtable slot, for checking a table against its interface
    DispatchInvoker invoke;
};

class DispatchTable {
public:
    // iid: the dual interface the members belong to; a failed member fills EXCEPINFO from the
    // thread's error information only when the object supports error information for it.
    DispatchTable(const IID& iid, std::initializer_list<DispatchMember> members)
        : m_iid(iid), m_members(members) {}

    const DispatchMember* findName(const QString& name) const;
    const DispatchMember* findId(DISPID id) const;
    const std::vector<DispatchMember>& members() const { return m_members; }

    // The IDispatch methods; object is the interface pointer the members' methods are called on.
    HRESULT GetTypeInfoCount(UINT* count) const;
    HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, DISPID* ids) const;
    HRESULT Invoke(void* object, DISPID id, REFIID iid, WORD flags, DISPPARAMS* params,
                   VARIANT* result, EXCEPINFO* excepInfo, UINT* argError) const;

private:
    IID m_iid;
    std::vector<DispatchMember> m_members;
};

// Frees the strings an Invoke left in an EXCEPINFO and zeroes it.
void ClearExcepInfo(EXCEPINFO* excepInfo);

// The vtable slot of a virtual method (0 = QueryInterface), -1 for a non-virtual one.
template <auto Method>
int VtableSlot() {
    static_assert(sizeof(Method) == 2 * sizeof(void*), "expects a pointer to a member function");
    struct Representation {
        uintptr_t pointer;  // for a virtual method: 1 + its offset in the vtable
        ptrdiff_t adjustment;
    } representation;
    auto method = Method;
    std::memcpy(&representation, &method, sizeof representation);
    if (!(representation.pointer & 1))
        return -1;
    return int((representation.pointer - 1) / sizeof(void*));
}

namespace dispatch_detail {

template <class T>
struct MethodTraits;
template <class C, class... A>
struct MethodTraits<HRESULT (C::*)(A...)> {
    using Class = C;
    using Args = std::tuple<A...>;
    static constexpr size_t count = sizeof...(A);
};

template <class T>
constexpr bool kIsOutPointer = std::is_same_v<T, int32_t*> || std::is_same_v<T, VARIANT_BOOL*> ||
                               std::is_same_v<T, double*> || std::is_same_v<T, BSTR*> ||
                               std::is_same_v<T, VARIANT*>;

// Converts one VARIANT argument to a parameter of type T and keeps what the conversion owns.
template <class T>
struct Arg;

template <class Scalar, VARTYPE Vt, Scalar VARIANT::*Field>
struct ScalarArg {
    Scalar value{};
    HRESULT load(const VARIANT& v) {
        VARIANT converted;
        VariantInit(&converted);
        const HRESULT hr = VariantChangeType(&converted, &v, 0, Vt);
        if (FAILED(hr))
            return hr;
        value = converted.*Field;
        return S_OK;
    }
    Scalar get() { return value; }
};

template <>
struct Arg<int32_t> : ScalarArg<int32_t, VT_I4, &VARIANT::lVal> {};
template <>
struct Arg<VARIANT_BOOL> : ScalarArg<VARIANT_BOOL, VT_BOOL, &VARIANT::boolVal> {};
template <>
struct Arg<double> : ScalarArg<double, VT_R8, &VARIANT::dblVal> {};

template <>
struct Arg<BSTR> {
    VARIANT text;
    Arg() { VariantInit(&text); }
    ~Arg() { VariantClear(&text); }
    HRESULT load(const VARIANT& v) { return VariantChangeType(&text, &v, VARIANT_ALPHABOOL, VT_BSTR); }
    BSTR get() { return text.bstrVal; }
};

template <>
struct Arg<VARIANT> {
    VARIANT value;
    Arg() { VariantInit(&value); }
    ~Arg() { VariantClear(&value); }
    HRESULT load(const VARIANT& v) { return VariantCopyInd(&value, &v); }
    VARIANT get() { return value; }  // the callee borrows it, as with any [in] VARIANT
};

template <>
struct Arg<IUnknown**> {
    IUnknown* local = nullptr;
    IUnknown** pointer = &local;
    HRESULT load(const VARIANT& v) {
        if (v.vt == VT_UNKNOWN || v.vt == VT_DISPATCH) {
            local = v.punkVal;
        } else if (v.vt == (VT_UNKNOWN | VT_BYREF) || v.vt == (VT_DISPATCH | VT_BYREF)) {
            pointer = v.ppunkVal;
        } else if (v.vt == (VT_VARIANT | VT_BYREF)) {
            return load(*v.pvarVal);
        } else if (v.vt != VT_EMPTY && v.vt != VT_NULL) {
            return DISP_E_TYPEMISMATCH;
        }
        return S_OK;
    }
    IUnknown** get() { return pointer; }
};

// An [out] pointer: a by-reference argument of the same type is written through; otherwise the
// value lands in a local and, for the [out, retval] parameter, in the result.
template <class T, VARTYPE Vt>
struct OutArg {
    T local{};
    T* pointer = &local;
    HRESULT load(const VARIANT& v) {
        if (v.vt == (Vt | VT_BYREF) && v.byref)
            pointer = static_cast<T*>(v.byref);
        else if (v.vt == (VT_VARIANT | VT_BYREF) && v.pvarVal && v.pvarVal->vt == (Vt | VT_BYREF))
            return load(*v.pvarVal);
        if constexpr (Vt == VT_BSTR) {
            SysFreeString(*pointer);
            *pointer = nullptr;
        } else if constexpr (Vt == VT_VARIANT) {
            VariantClear(pointer);
        }
        return S_OK;
    }
    T* get() { return pointer; }
    void storeResult(VARIANT* result) {
        if (!result) {
            release();
            return;
        }
        VariantClear(result);
        if constexpr (Vt == VT_VARIANT) {
            *result = local;
            VariantInit(&local);
        } else {
            result->vt = Vt;
            std::memcpy(&result->llVal, &local, sizeof local);
            local = T{};
        }
    }
    void release() {
        if constexpr (Vt == VT_BSTR)
            SysFreeString(local);
        else if constexpr (Vt == VT_VARIANT)
            VariantClear(&local);
        local = T{};
    }
    ~OutArg() { release(); }
};

template <>
struct Arg<int32_t*> : OutArg<int32_t, VT_I4> {};
template <>
struct Arg<VARIANT_BOOL*> : OutArg<VARIANT_BOOL, VT_BOOL> {};
template <>
struct Arg<double*> : OutArg<double, VT_R8> {};
template <>
struct Arg<BSTR*> : OutArg<BSTR, VT_BSTR> {};
template <>
struct Arg<VARIANT*> : OutArg<VARIANT, VT_VARIANT> {
    Arg() { VariantInit(&local); }
};

// Fills EXCEPINFO for a member of `object`'s interface `iid` that failed with hr.
void FillExcepInfo(EXCEPINFO* excepInfo, HRESULT hr, IUnknown* object, const IID& iid);

template <auto Method, class... A, size_t... I>
HRESULT InvokeWith(void* object, const IID& iid, DISPPARAMS* params, VARIANT* result, EXCEPINFO* excepInfo,
                   UINT* argError, std::index_sequence<I...>) {
    using Traits = MethodTraits<decltype(Method)>;
    constexpr size_t count = Traits::count;
    constexpr bool hasRetval = [] {
        if constexpr (count == 0)
            return false;
        else
            return kIsOutPointer<std::tuple_element_t<count - 1, typename Traits::Args>>;
    }();
    constexpr size_t expected = count - (hasRetval ? 1 : 0);
    if (!params || params->cArgs != expected)
        return DISP_E_BADPARAMCOUNT;
    if (params->cNamedArgs != 0)
        return static_cast<HRESULT>(0x80020007u);  // DISP_E_NONAMEDARGS
    std::tuple<Arg<A>...> args;
    HRESULT hr = S_OK;
    // Arguments arrive last first. A method without arguments never calls this.
    [[maybe_unused]] auto load = [&](auto& arg, size_t index) {
        if (FAILED(hr) || index >= expected)
            return;
        hr = arg.load(params->rgvarg[expected - 1 - index]);
        if (FAILED(hr) && argError)
            *argError = UINT(expected - 1 - index);
    };
    (load(std::get<I>(args), I), ...);
    if (FAILED(hr))
        return hr;
    auto* self = static_cast<typename Traits::Class*>(object);
    hr = (self->*Method)(std::get<I>(args).get()...);
    if (FAILED(hr)) {
        FillExcepInfo(excepInfo, hr, self, iid);
        return DISP_E_EXCEPTION;
    }
    if constexpr (hasRetval)
        std::get<count - 1>(args).storeResult(result);
    return hr;
}

template <auto Method, class Tuple>
struct Invoker;
template <auto Method, class... A>
struct Invoker<Method, std::tuple<A...>> {
    static HRESULT call(void* object, const IID& iid, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO* excepInfo, UINT* argError) {
        return InvokeWith<Method, A...>(object, iid, params, result, excepInfo, argError,
                                        std::index_sequence_for<A...>{});
    }
};

}  // namespace dispatch_detail

// One table row for a method of a dual interface: DispMember<&IFoo::Bar>("Bar", 3).
template <auto Method>
DispatchMember DispMember(const char* name, DISPID dispid) {
    using Traits = dispatch_detail::MethodTraits<decltype(Method)>;
    return DispatchMember{QString::fromLatin1(name), dispid, VtableSlot<Method>(),
                          &dispatch_detail::Invoker<Method, typename Traits::Args>::call};
}

}  // namespace kv
