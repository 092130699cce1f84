/*
 * Resolves late-bound calls for a dual interface by looking members up in the table. GetIDsOfNames
 * maps a name, compared without regard to case, to its DISPID. Invoke finds the member by DISPID
 * and hands the call to its generated invoker along with the table's interface IID. FillExcepInfo
 * turns a failed member's HRESULT into EXCEPINFO, taking the description, source and help fields
 * from the thread's error information only when the object supports error information for that
 * interface.
 */
#include "platform/com/dispatch_table.h"

namespace kv {

// Linear search in table order, so if two names differ only in case, the earlier row always wins.
const DispatchMember* DispatchTable::findName(const QString& name) const {
    for (const DispatchMember& member : m_members)
        if (member.name.compare(name, Qt::CaseInsensitive) == 0)
            return &member;
    return nullptr;
}

const DispatchMember* DispatchTable::findId(DISPID id) const {
    for (const DispatchMember& member : m_members)
        if (member.dispid == id)
            return &member;
    return nullptr;
}

HRESULT DispatchTable::GetTypeInfoCount(UINT* count) const {
    if (!count)
        return E_INVALIDARG;
    *count = 0;  // no type information objects: names resolve through this table
    return S_OK;
}

HRESULT DispatchTable::GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, DISPID* ids) const {
    if (iid != IID_NULL)
        return DISP_E_UNKNOWNINTERFACE;
    if (!names || !ids || count == 0)
        return E_INVALIDARG;
    // Only names[0], the member name, is resolved; every later entry is a parameter name. For
    // count 3 with a known member the answer is DISP_E_UNKNOWNNAME with ids {dispid, -1, -1}.
    HRESULT hr = S_OK;
    const DispatchMember* member = names[0] ? findName(QString::fromUtf16(names[0])) : nullptr;
    ids[0] = member ? member->dispid : DISPID_UNKNOWN;
    if (!member)
        hr = DISP_E_UNKNOWNNAME;
    // Parameter names are not kept: named arguments are not offered.
    for (UINT i = 1; i < count; ++i) {
        ids[i] = DISPID_UNKNOWN;
        hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

HRESULT DispatchTable::Invoke(void* object, DISPID id, REFIID iid, WORD flags, DISPPARAMS* params,
                              VARIANT* result, EXCEPINFO* excepInfo, UINT* argError) const {
    if (iid != IID_NULL)
        return DISP_E_UNKNOWNINTERFACE;
    const DispatchMember* member = findId(id);
    // Flags with neither DISPATCH_METHOD nor DISPATCH_PROPERTYGET, such as a property put alone,
    // answer DISP_E_MEMBERNOTFOUND. A property get runs the same invoker as a method call.
    if (!member || !(flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET)))
        return DISP_E_MEMBERNOTFOUND;
    // The table's m_iid, not the caller's iid (which must be IID_NULL), tells the invoker which
    // interface to ask about error information.
    return member->invoke(object, m_iid, params, result, excepInfo, argError);
}

void ClearExcepInfo(EXCEPINFO* excepInfo) {
    if (!excepInfo)
        return;
    SysFreeString(excepInfo->bstrSource);
    SysFreeString(excepInfo->bstrDescription);
    SysFreeString(excepInfo->bstrHelpFile);
    std::memset(excepInfo, 0, sizeof *excepInfo);
}

namespace dispatch_detail {

void FillExcepInfo(EXCEPINFO* excepInfo, HRESULT hr, IUnknown* object, const IID& iid) {
    if (!excepInfo) {
        return;
    }
    // The whole struct is zeroed first, so fields the error object does not supply stay null or
    // zero, and scode carries hr even when there is no error information.
    std::memset(excepInfo, 0, sizeof *excepInfo);
    excepInfo->scode = hr;
    IErrorInfo* info = nullptr;
    // GetErrorInfo hands over its reference and clears the thread's slot, which is why info is
    // released once its fields are copied.
    if (SupportsErrorInfo(object, iid) && GetErrorInfo(0, &info) == S_OK) {
        info->GetDescription(&excepInfo->bstrDescription);
        info->GetSource(&excepInfo->bstrSource);
        info->GetHelpFile(&excepInfo->bstrHelpFile);
        info->GetHelpContext(&excepInfo->dwHelpContext);
        info->Release();
    }
}

}  // namespace dispatch_detail

}  // namespace kv
