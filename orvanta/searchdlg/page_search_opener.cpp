#include "orvanta/searchdlg/page_search_opener.h"

#include "platform/win/window_handles.h"

#include <QApplication>

#include <memory>

namespace kv::orvanta {

namespace {

HWND g_applicationWindow = 0;

bool HaveApplication() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

}  // namespace

HWND ApplicationWindow() { return g_applicationWindow; }
void SetApplicationWindow(HWND window) { g_applicationWindow = window; }

HRESULT ShowPageSearchModal(int32_t albumId, IUnknown* server, HWND application, bool continuedSearch,
                            std::optional<int32_t> startPage) {
    if (!HaveApplication())
        return E_FAIL;
    g_applicationWindow = application;
    try {
        SearcherDlg dialog(kv::WidgetFromHandle(application));
        dialog.ContinuedSearch = continuedSearch;
        dialog.AlbumId = albumId;
        dialog.SetTessaly(server);
        if (startPage)
            dialog.StartPage = *startPage;
        return dialog.ShowModal() == QDialog::Rejected ? 1 : 0;
    } catch (const std::exception&) {
        return E_FAIL;
    }
}

ModelessPageSearch::~ModelessPageSearch() {
    try {
        CloseNM();
    } catch (...) {
    }
}

HRESULT ModelessPageSearch::ShowNM(int32_t albumId, IUnknown* server, HWND parent, bool continuedSearch) {
    CloseNM();
    if (!HaveApplication())
        return E_FAIL;
    try {
        m_dialog = new SearcherDlg(kv::WidgetFromHandle(g_applicationWindow));  // freed by CloseNM
        m_dialog->SetTessaly(server);
        m_dialog->AlbumId = albumId;
        m_dialog->ContinuedSearch = continuedSearch;
        m_dialog->NotifyWindow = parent;
        m_dialog->Show();
        return 0;
    } catch (const std::exception&) {
        delete m_dialog.data();
        m_dialog = nullptr;
        return E_FAIL;
    }
}

HRESULT ModelessPageSearch::CloseNM() {
    if (SearcherDlg* dialog = m_dialog.data()) {
        if (dialog->isVisible())
            dialog->close();
        m_dialog = nullptr;
        delete dialog;
    }
    return 0;
}

}  // namespace kv::orvanta
