#pragma once
// Orvanta's own reference-counted string list. Storage always has `capacity` slots and grows in
// steps of 50; Get and Put accept any slot below the capacity, so a slot past the count hands
// back what it last held.
#include "orvanta/search/index_out_of_bounds.h"
#include "platform/com/com_ptr.h"

#include <QString>

namespace kv::orvanta {

constexpr IID IID_IStringList = kv::MakeGuid("{793A467B-43B3-11D4-ADCF-525400DA76A0}");

struct IStringList : IUnknown {
    virtual void Add(const QString& text) = 0;
    virtual void AddStrings(IStringList* list) = 0;
    virtual void Clear() = 0;
    virtual int32_t Count() = 0;
    virtual QString Get(int32_t index) = 0;
    virtual void Put(const QString& text, int32_t index) = 0;
    virtual void Insert(const QString& text, int32_t index) = 0;
    virtual void Delete(int32_t index) = 0;
    virtual void SetCapacity(int32_t capacity) = 0;
    virtual int32_t Capacity() = 0;
    virtual QString GetText() = 0;  // items joined by CR LF
    virtual int32_t IndexOf(const QString& text) = 0;
    virtual int32_t IndexOfPart(const QString& text) = 0;
    virtual int32_t IndexOfPartExcept(const QString& text, int32_t skip) = 0;
};

ComPtr<IStringList> NewStringList();

}  // namespace kv::orvanta
