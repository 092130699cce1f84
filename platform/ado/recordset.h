#pragma once
// The recordset interface through which servers hand over query results: the members of an ADO
// recordset that this system's callers use, in this slot order, and nothing more.
#include "platform/com/unknwn.h"
#include "platform/com/variant.h"

constexpr IID IID_IKvRecordset = kv::MakeGuid("{6A1D8F20-3C4B-4E7A-9B51-2D0E6F7A8C31}");

// ADO's own failure codes, so callers can tell them apart as ADO callers do.
constexpr HRESULT adErrNoCurrentRecord = static_cast<int32_t>(0x800A0BCDu);
constexpr HRESULT adErrItemNotFound = static_cast<int32_t>(0x800A0CC1u);
constexpr HRESULT adErrObjectClosed = static_cast<int32_t>(0x800A0E78u);

struct IKvRecordset : IUnknown {
    // "Field = integer" keeps the records whose field has that value and puts the cursor on the
    // first of them; the empty text removes the filter. Any other text is refused (E_INVALIDARG).
    virtual HRESULT STDMETHODCALLTYPE put_Filter(BSTR criteria) = 0;                  // 3
    virtual HRESULT STDMETHODCALLTYPE get_Filter(BSTR* criteria) = 0;                 // 4
    virtual HRESULT STDMETHODCALLTYPE get_EOF(VARIANT_BOOL* atEnd) = 0;               // 5
    // The records visible under the current filter.
    virtual HRESULT STDMETHODCALLTYPE get_RecordCount(int32_t* count) = 0;            // 6
    // Fields(name).Value of the current record; names compare without regard to case.
    virtual HRESULT STDMETHODCALLTYPE get_Collect(BSTR fieldName, VARIANT* value) = 0;  // 7
    // Moves count records from the current one; past the last record the cursor is at EOF.
    virtual HRESULT STDMETHODCALLTYPE Move(int32_t count) = 0;                        // 8
    virtual HRESULT STDMETHODCALLTYPE MoveFirst() = 0;                                // 9
    virtual HRESULT STDMETHODCALLTYPE MoveNext() = 0;                                 // 10
    virtual HRESULT STDMETHODCALLTYPE Close() = 0;                                    // 11
};
