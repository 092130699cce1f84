#include "orvanta/searchdlg/grid_search_opener.h"

#include "orvanta/searchdlg/page_search_opener.h"
#include "platform/win/window_handles.h"

#include <QApplication>

#include <optional>

namespace kv::orvanta {

namespace {

bool HaveApplication() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

}  // namespace

HRESULT ShowGridSearchModal(int32_t albumId, IUnknown* server, HWND application) {
    if (!HaveApplication())
        return E_FAIL;
    SetApplicationWindow(application);
    try {
        std::optional<FrmSearcher> dialog;
        dialog.emplace(kv::WidgetFromHandle(application), albumId, server);
        return dialog->ShowModal() == QDialog::Rejected ? 1 : 0;
    } catch (const std::exception&) {
        return E_FAIL;
    }
}

ModelessGridSearch::~ModelessGridSearch() {
    try {
        CloseSearchDlg();
    } catch (...) {
    }
}

HRESULT ModelessGridSearch::ShowSearchDlg(int32_t albumId, IUnknown* server, HWND parent) {
    CloseSearchDlg();
    if (!HaveApplication())
        return E_FAIL;
    try {
        // Freed by CloseSearchDlg, or below when it fails to show.
        m_dialog = new FrmSearcher(kv::WidgetFromHandle(ApplicationWindow()), albumId, server);
        m_dialog->NotifyWindow = parent;
        m_dialog->Show();
        return 0;
    } catch (const std::exception&) {
        delete m_dialog.data();
        m_dialog = nullptr;
        return E_FAIL;
    }
}

HRESULT ModelessGridSearch::CloseSearchDlg() {
    if (FrmSearcher* dialog = m_dialog.data()) {
        if (dialog->isVisible())
            dialog->close();
        m_dialog = nullptr;
        delete dialog;
    }
    return 0;
}

}  // namespace kv::orvanta
