/*
 * Implements per-thread COM error information. ErrorObject is a reference-counted object exposing
 * both the builder interface (ICreateErrorInfo) and the reader interface (IErrorInfo), and each
 * thread holds at most one in a thread_local slot. SetErrorInfo stores a reference there and
 * GetErrorInfo moves it out to the caller. On top of these, SetErrorDescription builds and
 * installs an error object, and TakeErrorDescription reads and consumes one.
 * HandleSafeCallException maps the exception in flight to an HRESULT plus a description, and
 * OleCheck turns a failure HRESULT back into an EOleError.
 */
#include "platform/com/error_info.h"

#include <atomic>

namespace {

class ErrorObject final : public IErrorInfo, public ICreateErrorInfo {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (!object)
            return E_POINTER;
        // A query for IUnknown answers the IErrorInfo base, so every query for IUnknown yields the
        // same pointer.
        if (iid == IID_IUnknown || iid == IID_IErrorInfo)
            *object = static_cast<IErrorInfo*>(this);
        else if (iid == IID_ICreateErrorInfo)
            *object = static_cast<ICreateErrorInfo*>(this);
        else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_refs; }
    // Answers the count after the decrement. At zero the object deletes itself, so it must have
    // been made with new, as CreateErrorInfo does.
    ULONG Release() override {
        const ULONG refs = --m_refs;
        if (refs == 0)
            delete this;
        return refs;
    }

    HRESULT GetGUID(GUID* guid) override {
        if (!guid)
            return E_INVALIDARG;
        *guid = m_guid;
        return S_OK;
    }
    HRESULT GetSource(BSTR* source) override { return copyOut(m_source, source); }
    HRESULT GetDescription(BSTR* description) override { return copyOut(m_description, description); }
    HRESULT GetHelpFile(BSTR* helpFile) override { return copyOut(m_helpFile, helpFile); }
    HRESULT GetHelpContext(DWORD* helpContext) override {
        if (!helpContext)
            return E_INVALIDARG;
        *helpContext = m_helpContext;
        return S_OK;
    }

    HRESULT SetGUID(REFGUID guid) override {
        m_guid = guid;
        return S_OK;
    }
    HRESULT SetSource(LPOLESTR source) override { return copyIn(source, &m_source); }
    HRESULT SetDescription(LPOLESTR description) override { return copyIn(description, &m_description); }
    HRESULT SetHelpFile(LPOLESTR helpFile) override { return copyIn(helpFile, &m_helpFile); }
    HRESULT SetHelpContext(DWORD helpContext) override {
        m_helpContext = helpContext;
        return S_OK;
    }

private:
    static HRESULT copyOut(const QString& text, BSTR* out) {
        if (!out)
            return E_INVALIDARG;
        *out = kv::BstrFromQString(text);
        return S_OK;
    }
    // A null text leaves the field as an empty string.
    static HRESULT copyIn(LPOLESTR text, QString* field) {
        *field = text ? QString::fromUtf16(text) : QString();
        return S_OK;
    }

    // Starts at 1: whoever creates the object owns that first reference without calling AddRef.
    std::atomic<ULONG> m_refs{1};
    GUID m_guid{};
    QString m_source;
    QString m_description;
    QString m_helpFile;
    DWORD m_helpContext = 0;
};

// One error object per thread; its reference is dropped when the thread ends.
struct ErrorSlot {
    IErrorInfo* info = nullptr;
    ~ErrorSlot() {
        if (info)
            info->Release();
    }
};
thread_local ErrorSlot t_errorSlot;

}  // namespace

HRESULT SetErrorInfo(ULONG, IErrorInfo* info) {
    // AddRef comes before the old object's Release, so setting the object already in the slot does
    // not drop its count to zero and delete it.
    if (info)
        info->AddRef();
    if (t_errorSlot.info)
        t_errorSlot.info->Release();
    t_errorSlot.info = info;
    return S_OK;
}

HRESULT GetErrorInfo(ULONG, IErrorInfo** info) {
    if (!info)
        return E_INVALIDARG;
    *info = t_errorSlot.info;
    t_errorSlot.info = nullptr;
    return *info ? S_OK : S_FALSE;
}

HRESULT CreateErrorInfo(ICreateErrorInfo** info) {
    if (!info)
        return E_INVALIDARG;
    *info = new (std::nothrow) ErrorObject;
    return *info ? S_OK : E_OUTOFMEMORY;
}

namespace kv {

void SetErrorDescription(const QString& description, const GUID& iid, const QString& source) {
    ICreateErrorInfo* create = nullptr;
    if (FAILED(CreateErrorInfo(&create)))
        return;
    create->SetGUID(iid);
    create->SetDescription(const_cast<LPOLESTR>(reinterpret_cast<const OLECHAR*>(description.utf16())));
    if (!source.isEmpty())
        create->SetSource(const_cast<LPOLESTR>(reinterpret_cast<const OLECHAR*>(source.utf16())));
    IErrorInfo* info = nullptr;
    // References: 1 after creation, 2 after QueryInterface, 3 once the slot holds it. The two
    // Releases that follow leave only the slot's reference.
    if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)))) {
        SetErrorInfo(0, info);
        info->Release();
    }
    create->Release();
}

QString TakeErrorDescription() {
    IErrorInfo* info = nullptr;
    // Taking the info empties the thread's slot, whatever the description turns out to be.
    if (GetErrorInfo(0, &info) != S_OK)
        return QString();
    BSTR description = nullptr;
    info->GetDescription(&description);
    info->Release();
    const QString text = BstrToQString(description);
    SysFreeString(description);
    return text;
}

HRESULT HandleSafeCallException(const GUID& iid) {
    try {
        // Rethrows the exception being handled, so this must run inside a catch block. EOleError
        // is caught before std::exception, from which it derives.
        throw;
    } catch (const EOleError& error) {
        SetErrorDescription(QString::fromStdString(error.what()), iid);
        // An EOleError carrying a success code, such as S_FALSE, still answers E_UNEXPECTED, so
        // the caller sees a failure.
        return FAILED(error.code()) ? error.code() : E_UNEXPECTED;
    } catch (const std::exception& error) {
        SetErrorDescription(QString::fromUtf8(error.what()), iid);
        return E_UNEXPECTED;
    } catch (...) {
        SetErrorDescription(QStringLiteral("Unexpected exception"), iid);
        return E_UNEXPECTED;
    }
}

bool SupportsErrorInfo(IUnknown* object, const IID& iid) {
    if (!object)
        return false;
    ISupportErrorInfo* support = nullptr;
    // Support is asked per interface. An object without ISupportErrorInfo counts as supporting
    // none.
    if (FAILED(object->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&support))) || !support)
        return false;
    const bool supported = support->InterfaceSupportsErrorInfo(iid) == S_OK;
    support->Release();
    return supported;
}

void OleCheck(HRESULT hr, IUnknown* object, const IID& iid) {
    if (SUCCEEDED(hr))
        return;
    QString text;
    // Without support, the thread's error information is left in place, since it may belong to a
    // different call.
    if (SupportsErrorInfo(object, iid))
        text = TakeErrorDescription();
    // For hr 0x80004005 with no description, the text is "OLE error 80004005".
    if (text.isEmpty())
        text = QString::asprintf("OLE error %08X", uint32_t(hr));
    throw EOleError(text, hr);
}

}  // namespace kv
