#pragma once
// How the Orvanta object opens the page search dialog: modally for one call, or modelessly, kept
// until closed. The answers are the methods' out values: 0 done, 1 cancelled, E_FAIL when the
// dialog could not be made or shown (a server without ISearch2, no QApplication in the process,
// a failure while preparing the form).
#include "orvanta/searchdlg/search_opener.h"
#include "orvanta/searchdlg/searcher_dlg.h"

#include <optional>

namespace kv::orvanta {

// A missing startPage leaves the simple page (the first of the two modal interfaces).
HRESULT ShowPageSearchModal(int32_t albumId, IUnknown* server, HWND application, bool continuedSearch,
                            std::optional<int32_t> startPage = std::nullopt);

// The modeless page dialog of one Orvanta object.
class ModelessPageSearch {
public:
    // Closes the previous dialog, then makes and shows a new one that notifies parent.
    HRESULT ShowNM(int32_t albumId, IUnknown* server, HWND parent, bool continuedSearch);
    // Closes the dialog when visible (its notify window gets WM_SEARCHCLOSED) and frees it.
    HRESULT CloseNM() { return m_search.Close(); }
    TSearcherDlg* dialog() const { return m_search.dialog(); }

private:
    ModelessSearch<TSearcherDlg> m_search;
};

}  // namespace kv::orvanta
