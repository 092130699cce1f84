/*
 * Merges one set's per-kind lists into one mask list for the list view's filters and remembers
 * which set was last handed out.
 */
#include "viewer/core/kind_filters.h"

namespace kv::viewer {

std::optional<QStringList> KindFilters::ApplyKindFilters(FilterSet set, bool forced) {
    const LoadedSet wanted = set == fsGeneral ? GeneralLoaded : WizardLoaded;
    // A repeated request for the same set answers nothing unless forced.
    if (m_loaded == wanted && !forced) return std::nullopt;
    const auto& lists = set == fsGeneral ? m_general : m_wizard;
    QStringList masks;
    for (const QStringList& list : lists) masks += list;
    m_loaded = wanted;
    return masks;
}

void KindFilters::Clear() {
    for (auto& list : m_general) list.clear();
    for (auto& list : m_wizard) list.clear();
}

}  // namespace kv::viewer
