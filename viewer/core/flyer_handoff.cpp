/*
 * Packs the chosen paths into a COM string array and hands it to a freshly created coFlyer object,
 * turning any failure into ViewerError. The object stays held after the call.
 */
#include "viewer/core/flyer_handoff.h"

#include "platform/com/bstr.h"
#include "platform/com/com_runtime.h"
#include "platform/com/error_info.h"
#include "viewer/core/viewer_error.h"
#include "viewer/core/viewer_texts.h"

namespace kv::viewer {

Variant MakeFileArray(const QStringList& paths) {
    // The vector is zero-based with one slot per path, matching the indexes the loop below writes.
    SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, ULONG(paths.size()));
    if (!array) throw ViewerError(ComErrorText(E_OUTOFMEMORY));
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_ARRAY | VT_BSTR;
    value.parray = array;
    Variant owned = Variant::attach(value);  // frees the array and its strings on every path
    for (LONG i = 0; i < LONG(paths.size()); ++i) {
        BSTR text = BstrFromQString(paths[i]);
        // SafeArrayPutElement stores its own copy of a BSTR, so the temporary is freed right after
        // the put, whether or not it succeeded.
        const HRESULT hr = SafeArrayPutElement(array, &i, text);
        SysFreeString(text);
        if (FAILED(hr)) throw ViewerError(ComErrorText(hr));
    }
    return owned;
}

void FlyerHandOff::MakeFlyer(const QStringList& paths, HWND owner, const std::function<void()>& beforeCall) {
    // The old object is dropped first, so a failed creation leaves nothing held.
    m_rivuz.reset();
    const HRESULT created = CoCreateInstance(CLSID_coFlyer, nullptr, CLSCTX_ALL, IID_IcoFlyer, m_rivuz.putVoid());
    if (FAILED(created)) {
        m_rivuz.reset();
        throw ViewerError(ComErrorText(created));
    }
    const Variant files = MakeFileArray(paths);
    if (beforeCall) beforeCall();
    HRESULT outcome = S_OK;
    const HRESULT called = m_rivuz->MakeFlyer(files.get(), int32_t(owner), &outcome);
    if (FAILED(called)) {
        // The builder's own error text wins; the system text for the HRESULT is used only when the
        // builder gave none.
        const QString reported = TakeErrorDescription();
        throw ViewerError(reported.isEmpty() ? ComErrorText(called) : reported);
    }
}

}  // namespace kv::viewer
