#pragma once
// The album database server's interfaces that Orvanta's search dialogs call. The server lies
// outside this system; only the members called here are spelled out, the others hold their
// vtable slots. Booleans travel as 32-bit -1/0.
#include "platform/ado/recordset.h"
#include "platform/com/oaidl.h"

constexpr IID IID_ISearch1 = kv::MakeGuid("{14435B03-50FB-4E28-B4A5-7F7306F9B2CA}");
constexpr IID IID_ISearch2 = kv::MakeGuid("{14435B04-50FB-4E28-B4A5-7F7306F9B2CA}");
constexpr IID IID_IMarker1 = kv::MakeGuid("{AE6DEDFC-6D83-40B8-9363-021D4DF86D6D}");
constexpr IID IID_IMarker2 = kv::MakeGuid("{AE6DEDFD-6D83-40B8-9363-021D4DF86D6D}");

// Search's result: 0 means the server holds the hits for the caller; anything else failed.
struct ISearch1 : IDispatch {
    virtual HRESULT STDMETHODCALLTYPE Search(VARIANT criteria, int32_t notExact, int32_t reserved1,
                                             int32_t subAlbums, int32_t albumId, int32_t reserved2,
                                             int32_t* result) = 0;                          // 7
    virtual HRESULT STDMETHODCALLTYPE GetLastError(BSTR* text) = 0;                        // 8
    virtual HRESULT STDMETHODCALLTYPE Reserved9() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved10() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved11() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved12() = 0;
    virtual HRESULT STDMETHODCALLTYPE FindKeywords(VARIANT words, int32_t notExact, IKvRecordset** recordset,
                                                   int32_t* result) = 0;                    // 13
    virtual HRESULT STDMETHODCALLTYPE Reserved14() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAlbumName(int32_t albumId, BSTR* name, int32_t* result) = 0;  // 15
};

struct ISearch2 : IDispatch {
    virtual HRESULT STDMETHODCALLTYPE Search(VARIANT criteria, int32_t notExact, int32_t reserved1,
                                             int32_t subAlbums, int32_t albumId, int32_t reserved2,
                                             int32_t* result) = 0;                          // 7
    virtual HRESULT STDMETHODCALLTYPE GetLastError(BSTR* text) = 0;                        // 8
    virtual HRESULT STDMETHODCALLTYPE Reserved9() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved10() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved11() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved12() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved13() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAlbumName(int32_t albumId, BSTR* name, int32_t* result) = 0;  // 14
};

struct IMarker1 : IDispatch {
    // All tags (`KeywordId`, `Keyword`, `KeyParent`); the caller passes -1.
    virtual HRESULT STDMETHODCALLTYPE GetKeywords(int32_t reserved, IKvRecordset** recordset) = 0;  // 7
};

struct IMarker2 : IDispatch {
    // All tags; a result with the sign bit set is a failure, told by GetLastError.
    virtual HRESULT STDMETHODCALLTYPE GetKeywords(IKvRecordset** recordset, int32_t* result) = 0;  // 7
    virtual HRESULT STDMETHODCALLTYPE Reserved8() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved9() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved10() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved11() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved12() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved13() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved14() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved15() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved16() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved17() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved18() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved19() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved20() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetLastError(BSTR* text) = 0;  // 21
};
