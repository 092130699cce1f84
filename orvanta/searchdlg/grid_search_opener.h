#pragma once
// How the Orvanta object opens the grid search dialog: modally for one call, or modelessly, kept
// until closed. The answers are the methods' out values: 0 done, 1 cancelled, E_FAIL when the
// dialog could not be made or shown (a server without ISearch1 or IMarker1, no QApplication in
// the process, a failure while preparing the form).
#include "orvanta/searchdlg/frm_searcher.h"
#include "orvanta/searchdlg/search_opener.h"

namespace kv::orvanta {

// Makes `application` the window that owns Orvanta's dialogs (kept after the call).
HRESULT ShowGridSearchModal(int32_t albumId, IUnknown* server, HWND application);

// The modeless grid dialog of one Orvanta object.
class ModelessGridSearch {
public:
    // Closes the previous dialog, then makes and shows a new one that notifies parent. A dialog
    // that fails to show is freed again.
    HRESULT ShowSearchDlg(int32_t albumId, IUnknown* server, HWND parent);
    // Closes the dialog when visible (its notify window gets WM_SEARCHCLOSED) and frees it.
    HRESULT CloseSearchDlg() { return m_search.Close(); }
    TfrmSearcher* dialog() const { return m_search.dialog(); }

private:
    ModelessSearch<TfrmSearcher> m_search;
};

}  // namespace kv::orvanta
