/*
 * Both entry points give the shared opener a factory that builds a TfrmSearcher on the owner
 * widget it supplies. RunModalSearch uses it for a single modal run, and m_search keeps the
 * modeless dialog.
 */
#include "orvanta/searchdlg/grid_search_opener.h"

namespace kv::orvanta {

HRESULT ShowGridSearchModal(int32_t albumId, IUnknown* server, HWND application) {
    return RunModalSearch(application, [&](QWidget* owner) {
        return std::make_unique<TfrmSearcher>(owner, albumId, server);
    });
}

HRESULT ModelessGridSearch::ShowSearchDlg(int32_t albumId, IUnknown* server, HWND parent) {
    return m_search.Show(parent, [&](QWidget* owner) { return std::make_unique<TfrmSearcher>(owner, albumId, server); });
}

}  // namespace kv::orvanta
