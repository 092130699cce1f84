#pragma once
// Building blocks of an in-process server: the module's lock count (live objects, live class
// factories and LockServer calls), a reference-counted base for objects and a class factory.
// Each server library owns its own ServerModule instance.
#include "platform/com/error_info.h"
#include "platform/com/unknwn.h"

#include <QCoreApplication>
#include <QString>
#include <QThread>

#include <atomic>
#include <new>
#include <thread>
#include <utility>

namespace kv {

namespace detail {
// Counts the calling thread as running code of the library that holds `module` until it next
// calls the runtime's CoInitialize(Ex), CoUninitialize, CoGetClassObject, CoCreateInstance or
// CoFreeUnusedLibraries, or ends; CoFreeUnusedLibraries unloads no library under it.
void NoteThreadLeavingServer(const void* module);
}  // namespace detail

class ServerModule {
public:
    void lock() { ++m_locks; }
    // A thread that drops the count goes on running this library's code (the rest of a
    // Release, its destructors and returns), which no count covers: the runtime is told first,
    // so that it never unloads the library under that thread.
    void unlock() {
        detail::NoteThreadLeavingServer(this);
        --m_locks;
    }
    bool canUnload() const { return m_locks.load() == 0; }
    long lockCount() const { return m_locks.load(); }

    // IClassFactory::LockServer: an unlock without a matching lock is refused (false) instead of
    // taking the count below what the live objects hold.
    void lockServer() {
        ++m_serverLocks;
        lock();
    }
    bool unlockServer() {
        long held = m_serverLocks.load();
        do {
            if (held <= 0)
                return false;
        } while (!m_serverLocks.compare_exchange_weak(held, held - 1));
        unlock();
        return true;
    }

private:
    std::atomic<long> m_locks{0};
    std::atomic<long> m_serverLocks{0};
};

// The absolute path of the shared library (or program) that holds this address.
QString LibraryPathOf(const void* address);

// Mixed into a server's object class beside its interfaces (never as an interface base, so the
// interfaces' vtables stay as declared). The object starts with one reference.
//
// Objects are apartment-threaded: they belong to the thread that created them, and their
// methods, run through call(), answer RPC_E_WRONG_THREAD on any other thread (they create
// widgets and use the caller's message loop); methods that need windows also answer it off the
// GUI thread (callWithWindows). AddRef, Release and QueryInterface work anywhere.
class ServerObject {
public:
    ServerObject(const ServerObject&) = delete;
    ServerObject& operator=(const ServerObject&) = delete;

protected:
    explicit ServerObject(ServerModule& module)
        : m_module(module), m_thread(std::this_thread::get_id()) {
        module.lock();
    }
    virtual ~ServerObject() { m_module.unlock(); }

    bool onOwnThread() const { return std::this_thread::get_id() == m_thread; }
    // The body of a method: on the object's own thread, inside SafeCall.
    template <class Body>
    HRESULT call(Body&& body, const GUID& iid = GUID_NULL) {
        if (!onOwnThread())
            return RPC_E_WRONG_THREAD;
        return SafeCall(std::forward<Body>(body), iid);
    }
    // The body of a method that shows, runs or closes windows. Widgets live on the GUI thread
    // only, so an object made on any other thread answers RPC_E_WRONG_THREAD at once instead of
    // building them there. A process without an application object runs the body, which fails
    // cleanly for want of one.
    template <class Body>
    HRESULT callWithWindows(Body&& body, const GUID& iid = GUID_NULL) {
        const QCoreApplication* application = QCoreApplication::instance();
        if (application && application->thread() != QThread::currentThread())
            return RPC_E_WRONG_THREAD;
        return call(std::forward<Body>(body), iid);
    }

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
    const std::thread::id m_thread;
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
            module().lockServer();
        else if (!module().unlockServer())
            return E_UNEXPECTED;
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
