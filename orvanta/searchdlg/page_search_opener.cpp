/*
 * The modal and modeless paths build TSearcherDlg through the same MakePageDialog, which passes
 * the server through SetTessaly and sets the album and the continued flag. Only the modal path can
 * also set StartPage.
 */
#include "orvanta/searchdlg/page_search_opener.h"

namespace kv::orvanta {

namespace {

std::unique_ptr<TSearcherDlg> MakePageDialog(QWidget* owner, int32_t albumId, IUnknown* server, bool continuedSearch) {
    auto dialog = std::make_unique<TSearcherDlg>(owner);
    dialog->SetTessaly(server);
    dialog->AlbumId = albumId;
    dialog->ContinuedSearch = continuedSearch;
    return dialog;
}

}  // namespace

HRESULT ShowPageSearchModal(int32_t albumId, IUnknown* server, HWND application, bool continuedSearch,
                            std::optional<int32_t> startPage) {
    return RunModalSearch(application, [&](QWidget* owner) {
        auto dialog = MakePageDialog(owner, albumId, server, continuedSearch);
        // Without startPage, StartPage keeps the dialog's own initial value.
        if (startPage)
            dialog->StartPage = *startPage;
        return dialog;
    });
}

HRESULT ModelessPageSearch::ShowNM(int32_t albumId, IUnknown* server, HWND parent, bool continuedSearch) {
    return m_search.Show(parent, [&](QWidget* owner) { return MakePageDialog(owner, albumId, server, continuedSearch); });
}

}  // namespace kv::orvanta
