#pragma once
// The main window's two sets of per-kind mask lists (the general set from the options, the
// wizard set from the scan wizard) and which set the file list's filters hold.
#include <QStringList>
#include <array>
#include <optional>

#include "viewer/core/filter_lists.h"

namespace kv::viewer {

enum FilterSet { fsGeneral = 0, fsWizard = 1 };

class KindFilters {
public:
    // What the list view's Tag records: which set its filters hold.
    enum LoadedSet { NoneLoaded = 0, GeneralLoaded = 1, WizardLoaded = 2 };

    TFileMaskList& General(MediaKind kind) { return m_general[kind]; }
    const TFileMaskList& General(MediaKind kind) const { return m_general[kind]; }
    TFileMaskList& Wizard(MediaKind kind) { return m_wizard[kind]; }
    const TFileMaskList& Wizard(MediaKind kind) const { return m_wizard[kind]; }

    // Renews the general list of a kind from a mask string.
    void SplitGeneral(MediaKind kind, const QString& maskString) { m_general[kind] = SplitFilterString(maskString); }

    // The masks to load into the list view's filters (every list of the set, images first, each
    // in its own order) when the list does not hold that set yet or when forced; nothing
    // otherwise. Loading marks the set as held.
    std::optional<QStringList> ApplyKindFilters(FilterSet set, bool forced);

    int ListViewTag() const { return m_loaded; }
    // The filters were emptied by someone else (filtering switched off).
    void FiltersCleared() { m_loaded = NoneLoaded; }
    void Clear();

private:
    std::array<TFileMaskList, kMediaKindCount> m_general;
    std::array<TFileMaskList, kMediaKindCount> m_wizard;
    LoadedSet m_loaded = NoneLoaded;
};

}  // namespace kv::viewer
