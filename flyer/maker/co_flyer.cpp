/*
 * Implements a COM automation object whose MakeFlyer takes a variant array of file names and a
 * window handle, checks the files, and shows the maker dialog for those found. QueryInterface, the
 * dispatch table and Invoke expose MakeFlyer and GetLastError by name to late-bound callers, and
 * each method's work runs inside call or callWithWindows with the interface ID. MakeFlyer keeps
 * the file list and the TfrmMaker between calls, resets the maker with Nullizer, runs CheckFiles,
 * and shows the maker only when CheckFiles returns 1. CheckFiles returns 2 when the user cancels
 * or turns down the list of missing files.
 */
#include "flyer/maker/co_flyer.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QProgressBar>

#include <sys/stat.h>

#include "flyer/maker/file_check_form.h"
#include "flyer/maker/frm_maker.h"
#include "flyer/maker/maker_rules.h"
#include "platform/win/message_dialog.h"
#include "platform/win/program_folder.h"
#include "platform/winwidgets/widget_handles.h"
#include "platform/shell/native_path.h"

namespace kv::flyer {
namespace {

// Only a regular file counts as present: a FIFO or a device named like a picture is not one.
bool IsRegularFile(const QString& path) {
    struct stat st {};
    // An empty path is rejected before stat. stat follows a symbolic link, so a link to a regular
    // file counts as present.
    return !path.isEmpty() && ::stat(kv::shell::PathToBytes(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// Gives a dialog the caller's window as owner while it runs, and lets go of it afterwards, so
// the caller's window never deletes a dialog the object owns.
class ScopedOwner {
public:
    ScopedOwner(QWidget* dialog, QWidget* owner) : m_dialog(dialog) {
        // Adding Qt::Dialog keeps the widget a top-level window after reparenting instead of
        // embedding it inside the owner.
        if (owner) m_dialog->setParent(owner, m_dialog->windowFlags() | Qt::Dialog);
    }
    ~ScopedOwner() {
        // The QPointer reads null if the dialog was deleted meanwhile, and the detach is then
        // skipped.
        if (m_dialog) m_dialog->setParent(nullptr, m_dialog->windowFlags() | Qt::Dialog);
    }
    ScopedOwner(const ScopedOwner&) = delete;
    ScopedOwner& operator=(const ScopedOwner&) = delete;

private:
    QPointer<QWidget> m_dialog;
};

}  // namespace

TcoFlyer::TcoFlyer(ServerModule& module) : ServerObject(module) {}

TcoFlyer::~TcoFlyer() = default;

HRESULT TcoFlyer::QueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    // IUnknown, IDispatch and IcoFlyer all return the same IcoFlyer pointer.
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IcoFlyer)
        *object = static_cast<IcoFlyer*>(this);
    else if (iid == IID_ISupportErrorInfo)
        *object = static_cast<ISupportErrorInfo*>(this);
    else {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // A successful query hands out a reference, so the caller must release it.
    AddRef();
    return S_OK;
}

const DispatchTable& TcoFlyer::dispatchTable() {
    // Built once on first use; MakeFlyer has dispatch ID 1 and GetLastError has 2.
    static const DispatchTable table{IID_IcoFlyer,
                                     {
                                         DispMember<&IcoFlyer::MakeFlyer>("MakeFlyer", 1),
                                         DispMember<&IcoFlyer::GetLastError>("GetLastError", 2),
                                     }};
    return table;
}

HRESULT TcoFlyer::GetTypeInfoCount(UINT* count) { return dispatchTable().GetTypeInfoCount(count); }

// No type information is offered; callers use GetIDsOfNames and Invoke.
HRESULT TcoFlyer::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
    if (info) *info = nullptr;
    return E_NOTIMPL;
}

HRESULT TcoFlyer::GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
    return dispatchTable().GetIDsOfNames(iid, names, count, ids);
}

HRESULT TcoFlyer::Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                         EXCEPINFO* excepInfo, UINT* argError) {
    return dispatchTable().Invoke(static_cast<IcoFlyer*>(this), id, iid, flags, params, result, excepInfo, argError);
}

HRESULT TcoFlyer::InterfaceSupportsErrorInfo(REFIID iid) { return iid == IID_IcoFlyer ? S_OK : S_FALSE; }

HRESULT TcoFlyer::GetLastError(int32_t) {
    // The body is empty and the argument is ignored; the result is whatever `call` reports.
    return call([] {}, IID_IcoFlyer);
}

HRESULT TcoFlyer::MakeFlyer(VARIANT avFileList, int32_t hHandle, HRESULT* HResult) {
    return callWithWindows(
        [&] {
            // Preset so that the early return for a missing data file, or any throw, leaves E_FAIL
            // in *HResult.
            if (HResult) *HResult = E_FAIL;
            // Thrown before the inner try, so it goes to callWithWindows rather than to the catch
            // below.
            if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
                throw EOleError(QStringLiteral("Rivuz needs the calling program's window system."), E_FAIL);
            // The caller's window handle becomes the owner for the message box and the dialogs
            // that follow.
            QWidget* owner = WidgetFromHandle(HWND(uint32_t(hHandle)));
            try {
                if (!QFileInfo(ExecutableFolder() + QStringLiteral("/Rivuz.dat")).isFile()) {
                    ShowMessageBox(QStringLiteral("Rivuz.dat not found.\rCannot continue."), QString(), owner);
                    return;
                }
                // Kept in a member because CheckFiles reads it.
                FileList = Variant(avFileList);
                // Created on the first call and reused afterwards; Nullizer resets it each time.
                if (!Maker) Maker = std::make_unique<TfrmMaker>();
                Maker->Nullizer();
                int checked = 0;
                {
                    // The maker belongs to the caller's window only inside this block, so it is
                    // detached again before S_OK is set, or while an exception passes.
                    ScopedOwner scoped(Maker.get(), owner);
                    checked = CheckFiles();
                    // Only result 1 shows the maker; 2 returns with S_OK without showing it.
                    if (checked == 1) {
                        Maker->setWindowTitle(QStringLiteral("%1 files in Rivuz").arg(Maker->Rivuz->GetFileCount()));
                        Maker->exec();
                    }
                }
                if (HResult) *HResult = S_OK;
            } catch (const std::exception&) {
                if (HResult) *HResult = E_FAIL;
            }
        },
        IID_IcoFlyer);
}

int TcoFlyer::CheckFiles() {
    // Inclusive bounds of the first dimension. With low 0 and high 4 the progress bar's maximum is
    // 5.
    const int32_t low = FileList.lowBound(1);
    const int32_t high = FileList.highBound(1);
    // Parented to the maker's parent, which is the caller's window while ScopedOwner holds it.
    TFileCheckForm form(Maker->parentWidget());
    form.m_pgrCheckProgress->setMaximum(high - low + 1);
    form.show();
    bool missing = false;
    for (int32_t i = low; i <= high; ++i) {
        const QString name = FileList.element({i}).toString();
        form.ShowFile(name);
        // An unsupported image is listed as missing but does not set `missing`, and its round
        // skips the event pumping and the cancel check.
        if (IsUnsupportedImage(name)) {
            form.AddMissing(name);
            form.m_pgrCheckProgress->setValue(form.m_pgrCheckProgress->value() + 1);
            continue;
        }
        if (IsRegularFile(name)) {
            Maker->Rivuz->AddFile(name);
        } else {
            form.AddMissing(name);
            missing = true;
        }
        form.m_pgrCheckProgress->setValue(form.m_pgrCheckProgress->value() + 1);
        // Lets the form handle input, such as a press of its cancel button, which is checked after
        // each file.
        QCoreApplication::processEvents();
        if (form.Cancelled()) return 2;
    }
    form.hide();
    // With every file present the maker opens directly.
    if (!missing) return 1;
    form.ShowMissingList();
    // Accepting the list of missing files carries on with the files that were found; any other
    // answer returns 2.
    return form.exec() == QDialog::Accepted ? 1 : 2;
}

}  // namespace kv::flyer
