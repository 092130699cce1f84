// A stand-in for the flyer builder's in-process server: its coFlyer object writes what MakeFlyer
// received (the array's type and bounds, the window handle, then each element) to the file named
// by KV_FLYER_PROBE_OUT, so a test can check exactly what the caller handed over. With
// KV_FLYER_PROBE_DIALOG set it then runs a dialog owned by the handed window ("ProbeFlyerDialog"),
// as the real builder runs its own, and returns once that is closed.
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QTextStream>

#include "flyer/maker/rivuz_registration.h"
#include "platform/com/bstr.h"
#include "platform/com/safearray.h"
#include "platform/com/inproc_server.h"
#include "platform/winwidgets/widget_handles.h"
#include "typelibs/rivuz.h"

namespace {

class ProbeFlyer final : public IcoFlyer, private kv::ServerObject {
public:
    explicit ProbeFlyer(kv::ServerModule& module) : ServerObject(module) {}

    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IcoFlyer) {
            *object = static_cast<IcoFlyer*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return addRef(); }
    ULONG Release() override { return release(); }
    HRESULT GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
        *info = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }

    HRESULT MakeFlyer(VARIANT avFileList, int32_t hHandle, HRESULT* HResult) override {
        QFile out(QString::fromLocal8Bit(qgetenv("KV_FLYER_PROBE_OUT")));
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return E_FAIL;
        QTextStream text(&out);
        LONG low = -1, high = -1;
        SafeArrayGetLBound(avFileList.parray, 1, &low);
        SafeArrayGetUBound(avFileList.parray, 1, &high);
        text << "vt " << avFileList.vt << " dims " << SafeArrayGetDim(avFileList.parray) << " bounds " << low << ' '
             << high << '\n';
        text << "handle " << hHandle << '\n';
        for (LONG i = low; i <= high; ++i) {
            BSTR element = nullptr;
            SafeArrayGetElement(avFileList.parray, &i, &element);
            text << kv::BstrToQString(element) << '\n';
            SysFreeString(element);
        }
        out.close();
        if (qEnvironmentVariableIsSet("KV_FLYER_PROBE_DIALOG") && qobject_cast<QApplication*>(QCoreApplication::instance())) {
            QDialog dialog(kv::WidgetFromHandle(HWND(uint32_t(hHandle))));
            dialog.setObjectName(QStringLiteral("ProbeFlyerDialog"));
            dialog.exec();
        }
        *HResult = S_OK;
        return S_OK;
    }
    HRESULT GetLastError(int32_t) override { return S_OK; }
};

}  // namespace

// Nothing of it outlives its objects, so a test can unload it and start the next one afresh.
KV_COM_SERVER_MAY_UNLOAD();

KV_COM_INPROC_SERVER(ProbeFlyer, CLSID_coFlyer, kv::flyer::RivuzRegistration, kv::NoWindowServices)
