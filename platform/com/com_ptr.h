#pragma once
// kv::ComPtr<T>: holds one reference to a COM interface and releases it at the end of its life.
#include "platform/com/unknwn.h"

#include <utility>

namespace kv {

template <class T>
class ComPtr {
public:
    ComPtr() = default;
    // Adds a reference of its own; use attach() to take over one the caller holds.
    explicit ComPtr(T* object) : m_object(object) {
        if (m_object)
            m_object->AddRef();
    }
    ComPtr(const ComPtr& other) : ComPtr(other.m_object) {}
    ComPtr(ComPtr&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    ComPtr& operator=(ComPtr other) noexcept {
        std::swap(m_object, other.m_object);
        return *this;
    }
    ~ComPtr() { reset(); }

    static ComPtr attach(T* object) {
        ComPtr result;
        result.m_object = object;
        return result;
    }
    T* detach() { return std::exchange(m_object, nullptr); }
    void reset() {
        if (T* object = std::exchange(m_object, nullptr))
            object->Release();
    }

    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

    // For [out] interface parameters: releases the held reference and hands out the slot.
    T** put() {
        reset();
        return &m_object;
    }
    void** putVoid() { return reinterpret_cast<void**>(put()); }

    // QueryInterface into another holder.
    template <class U>
    HRESULT queryInterface(REFIID iid, ComPtr<U>* out) const {
        if (!m_object)
            return E_POINTER;
        return m_object->QueryInterface(iid, out->putVoid());
    }

private:
    T* m_object = nullptr;
};

}  // namespace kv
