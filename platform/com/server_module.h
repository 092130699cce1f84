#pragma once
// Building blocks of an in-process server: the module's lock count (live objects, live class
// factories and LockServer calls), a reference-counted base for objects and a class factory.
// Each server library owns its own ServerModule instance.
#include "platform/com/unknwn.h"

#include <QString>

#include <atomic>
#include <new>

namespace kv {

class ServerModule {
public:
    void lock() { ++m_locks; }
    void unlock() { --m_locks; }
    bool canUnload() const { return m_locks.load() == 0; }
    long lockCount() const { return m_locks.load(); }

private:
    std::atomic<long> m_locks{0};
};

// The absolute path of the shared library (or program) that holds this address.
QString LibraryPathOf(const void* address);

// Mixed into a server's object class beside its interfaces (never as an interface base, so the
// interfaces' vtables stay as declared). The object starts with one reference.
class ServerObject {
public:
    ServerObject(const ServerObject&) = delete;
    ServerObject& operator=(const ServerObject&) = delete;

protected:
    explicit ServerObject(ServerModule& module) : m_module(module) { module.lock(); }
    virtual ~ServerObject() { m_module.unlock(); }

    ULONG addRef() { return ++m_refs; }
    ULONG release() {
        const ULONG refs = --m_refs;
        if (refs == 0)
            delete this;  // COM objects end themselves when the last reference goes
        return refs;
    }
    ServerModule& module() const { return m_module; }

private:
    ServerModule& m_module;
    std::atomic<ULONG> m_refs{1};
};

// Creates Object(ServerModule&) for every CreateInstance; aggregation is not offered.
template <class Object>
class ClassFactory final : public IClassFactory, private ServerObject {
public:
    explicit ClassFactory(ServerModule& module) : ServerObject(module) {}

    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (!object)
            return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IClassFactory) {
            *object = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return addRef(); }
    ULONG Release() override { return release(); }

    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        Object* created = nullptr;
        try {
            created = new Object(module());
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        } catch (...) {
            return E_UNEXPECTED;
        }
        const HRESULT hr = created->QueryInterface(iid, object);
        created->Release();
        return hr;
    }
    HRESULT LockServer(BOOL lock) override {
        if (lock)
            module().lock();
        else
            module().unlock();
        return S_OK;
    }
};

// The body of DllGetClassObject for a server with one class.
template <class Object>
HRESULT GetClassObject(ServerModule& module, REFCLSID requested, REFCLSID served, REFIID iid,
                       void** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (requested != served)
        return CLASS_E_CLASSNOTAVAILABLE;
    auto* factory = new (std::nothrow) ClassFactory<Object>(module);
    if (!factory)
        return E_OUTOFMEMORY;
    const HRESULT hr = factory->QueryInterface(iid, object);
    factory->Release();
    return hr;
}

}  // namespace kv
