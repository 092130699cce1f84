#pragma once
// What the two search dialogs' openers share: the window that owns Orvanta's modal dialogs, the
// check for a QApplication, a modal run that turns the dialog's end into the methods' out value,
// and the one modeless dialog an Orvanta object keeps until it is closed.
#include "platform/com/hresult.h"
#include "platform/winwidgets/widget_handles.h"
#include "platform/win/wintypes.h"

#include <QDialog>
#include <QPointer>
#include <QThread>

#include <exception>
#include <memory>

namespace kv::orvanta {

// The window that owns the modal dialogs: set by every modal show and kept after it.
HWND ApplicationWindow();
void SetApplicationWindow(HWND window);
// Dialogs need the host's QApplication; a process without one gets E_FAIL from the openers.
bool HaveApplication();

// Makes `application` the owner of Orvanta's dialogs, then shows the dialog that make(owner)
// prepares (a unique_ptr) modally: 1 when cancelled, 0 when done, E_FAIL when it could not be
// made, prepared or shown.
template <class Make>
HRESULT RunModalSearch(HWND application, Make&& make) {
    if (!HaveApplication())
        return E_FAIL;
    SetApplicationWindow(application);
    try {
        const auto dialog = make(kv::WidgetFromHandle(application));
        return dialog->ShowModal() == QDialog::Rejected ? 1 : 0;
    } catch (const std::exception&) {
        return E_FAIL;
    }
}

// The modeless dialog of one Orvanta object, owned by the application window.
template <class Dialog>
class ModelessSearch {
public:
    ModelessSearch() = default;
    ModelessSearch(const ModelessSearch&) = delete;
    ModelessSearch& operator=(const ModelessSearch&) = delete;
    // Closes and frees a dialog that is still there.
    ~ModelessSearch() {
        try {
            Close();
        } catch (...) {
        }
    }

    // Closes the previous dialog, then shows the one that make(owner) prepares (a unique_ptr),
    // notifying parent. One that fails to be made, prepared or shown is freed again: E_FAIL.
    template <class Make>
    HRESULT Show(HWND parent, Make&& make) {
        Close();
        if (!HaveApplication())
            return E_FAIL;
        try {
            std::unique_ptr<Dialog> made = make(kv::WidgetFromHandle(ApplicationWindow()));
            made->NotifyWindow = parent;
            m_dialog = made.release();  // freed by Close, or below when it fails to show
            m_dialog->Show();
            return 0;
        } catch (const std::exception&) {
            delete m_dialog.data();
            m_dialog = nullptr;
            return E_FAIL;
        }
    }
    // Closes the dialog when visible (its notify window gets WM_SEARCHCLOSED) and frees it. On
    // a thread other than the dialog's (the object's last Release may come from anywhere), the
    // dialog's own thread does that, later: widgets are never touched off the GUI thread.
    HRESULT Close() {
        if (Dialog* dialog = m_dialog.data(); dialog && dialog->thread() != QThread::currentThread()) {
            m_dialog = nullptr;
            QMetaObject::invokeMethod(
                dialog,
                [dialog] {
                    if (dialog->isVisible())
                        dialog->close();
                    delete dialog;
                },
                Qt::QueuedConnection);
            return 0;
        }
        if (Dialog* dialog = m_dialog.data()) {
            if (dialog->isVisible())
                dialog->close();
            m_dialog = nullptr;
            delete dialog;
        }
        return 0;
    }
    Dialog* dialog() const { return m_dialog; }

private:
    QPointer<Dialog> m_dialog;
};

}  // namespace kv::orvanta
