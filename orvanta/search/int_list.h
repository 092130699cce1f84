#pragma once
// Orvanta's own reference-counted integer list, laid out like the string list. Get accepts only
// indexes below the count; Put any slot below the capacity.
#include "orvanta/search/index_out_of_bounds.h"
#include "platform/com/com_ptr.h"

#include <QString>

namespace kv::orvanta {

constexpr IID IID_IIntList = kv::MakeGuid("{53D8BD3C-F3BA-463D-8F1C-7F4A2B79BF17}");

struct IIntList : IUnknown {
    virtual void Add(int32_t value) = 0;
    virtual void AddList(IIntList* list) = 0;
    virtual void Clear() = 0;
    virtual void ResetCount() = 0;  // count 0, storage kept
    virtual int32_t Count() = 0;
    virtual int32_t Get(int32_t index) = 0;
    virtual void Put(int32_t value, int32_t index) = 0;
    virtual void Insert(int32_t value, int32_t index) = 0;
    virtual void Delete(int32_t index) = 0;
    virtual void SetCapacity(int32_t capacity) = 0;
    virtual int32_t Capacity() = 0;
    virtual QString GetText() = 0;  // " 12 7"
    virtual bool IndexOf(int32_t value, int32_t& index) = 0;
};

ComPtr<IIntList> NewIntList();

}  // namespace kv::orvanta
