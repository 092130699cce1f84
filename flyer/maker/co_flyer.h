#pragma once
// The coFlyer COM object: Viewer hands it the chosen files and its window; it checks the files
// and runs the "Create Rivuz" dialog.
#include <memory>

#include "platform/com/dispatch_table.h"
#include "platform/com/ole_variant.h"
#include "platform/com/server_module.h"
#include "typelibs/rivuz.h"

namespace kv::flyer {

class TfrmMaker;

class TcoFlyer final : public IcoFlyer, public ISupportErrorInfo, private ServerObject {
public:
    explicit TcoFlyer(ServerModule& module);
    ~TcoFlyer() override;

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override { return addRef(); }
    ULONG Release() override { return release(); }

    HRESULT GetTypeInfoCount(UINT* count) override;
    HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
    HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override;
    HRESULT Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* excepInfo, UINT* argError) override;

    HRESULT MakeFlyer(VARIANT avFileList, int32_t hHandle, HRESULT* HResult) override;
    HRESULT GetLastError(int32_t sErrorMsg) override;

    HRESULT InterfaceSupportsErrorInfo(REFIID iid) override;

    static const DispatchTable& dispatchTable();

private:
    // 1 to go on, 2 when cancelled during the check, else the missing list's answer.
    int CheckFiles();

    std::unique_ptr<TfrmMaker> Maker;  // created lazily: the object may live where no QApplication is
    Variant FileList;
};

}  // namespace kv::flyer
