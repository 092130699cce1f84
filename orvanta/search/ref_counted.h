#pragma once
// Reference counting for Orvanta's own interface objects (the lists): the object starts with
// one reference and ends itself with the last.
#include "platform/com/unknwn.h"

#include <atomic>

namespace kv::orvanta {

template <class Interface, const IID& Iid>
class RefCounted : public Interface {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (!object)
            return E_POINTER;
        if (iid == IID_IUnknown || iid == Iid) {
            *object = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override {
        const ULONG refs = --m_refs;
        if (refs == 0)
            delete this;
        return refs;
    }

protected:
    virtual ~RefCounted() = default;

private:
    std::atomic<ULONG> m_refs{1};
};

}  // namespace kv::orvanta
