/*
 * Keeps the box's entries as one flat list in display order, each with a level. BuildCore makes
 * the fixed entries once: the desktop, My Computer, its drives and the desktop's other folders.
 * Non-fixed entries for the current folder's path are inserted below their anchor. SetPIDL
 * rebuilds that path through BuildNewList, DecodeAddress turns typed text into a folder, and the
 * drive and media methods edit entries in place. m_current indexes m_entries and must move
 * whenever entries before it are inserted or removed; SetCurrent keeps m_currentPidl matching it.
 */
#include "explorer/pathcombo/path_combo_model.h"

#include "platform/shell/shell_common.h"
#include "platform/shell/shell_error.h"
#include "platform/shell/shell_namespace.h"

namespace kv::explorer {

using kv::shell::ShellError;

PathComboModel::PathComboModel(PathComboNamespace& shell) : m_shell(shell) {}

void PathComboModel::BuildCore() {
    // Builds only once. Later calls, such as the one from SetPIDL, return at once.
    if (!m_entries.isEmpty()) return;
    m_desktopPidl = m_shell.DesktopPIDL();
    if (m_desktopPidl.isNull()) throw ShellError(QStringLiteral("Unable to create \"DesktopPIDL\" in PathComboBox"));
    m_drivesPidl = m_shell.DrivesPIDL();
    if (m_drivesPidl.isNull()) throw ShellError(QStringLiteral("Unable to create \"DrivesPIDL\" in PathComboBox"));
    if (!m_shell.BindFolder(m_desktopPidl))
        throw ShellError(QStringLiteral("Unable to create \"DesktopShellFolder\" in PathComboBox"));

    // The desktop is entry 0 and My Computer entry 1. BuildNewList starts removing at 2, and
    // DriveRemoved never removes index 0.
    AddEntry(m_desktopPidl, 0, false);
    SetCurrent(0);

    AddEntry(m_drivesPidl, 1, false);
    if (!m_shell.BindFolder(m_drivesPidl))
        throw ShellError(QStringLiteral("Unable to create \"DrivesShellFolder\" in PathComboBox"));
    std::vector<ItemIdList> drives;
    if (!m_shell.EnumFolders(m_drivesPidl, drives))
        throw ShellError(QStringLiteral("Unable to enumerate \"Drives\" Folder in PathComboBox"));
    // Drives without a file-system path are skipped unless virtual folders are shown; the setting
    // is read only here.
    for (const ItemIdList& drive : drives) AddEntry(drive, 2, !m_showVirtualFolders);
    // Sorts only the drives, from index 2 to the end.
    SortEntries(2, int(m_entries.size()) - 1);

    const int firstDesktopFolder = int(m_entries.size());
    std::vector<ItemIdList> folders;
    // A desktop that cannot be enumerated is not an error: no desktop folders are added.
    if (m_shell.EnumFolders(m_desktopPidl, folders)) {
        for (const ItemIdList& folder : folders)
            if (!m_shell.SamePIDL(folder, m_drivesPidl)) AddEntry(folder, 1, false);
    }
    SortEntries(firstDesktopFolder, int(m_entries.size()) - 1);
}

bool PathComboModel::AddEntry(const ItemIdList& pidl, int level, bool skipNonFileSystem) {
    PathComboItemInfo info;
    m_shell.ItemInfo(pidl, info);
    if (skipNonFileSystem && !info.fileSystem) return false;
    PathComboEntry entry;
    entry.DisplayName = info.displayName;
    entry.Level = level;
    entry.AbsolutePIDL = pidl;
    entry.IconIndex = entry.OpenIconIndex = info.iconIndex;
    if (level == 0) m_desktopPath = info.path;
    if (!info.path.isEmpty()) {
        entry.Virtual = false;
        // At level 1, virtual folders ("1") sort before file-system ones ("9"). At level 2 it is
        // the other way round: a drive at /mnt/a gets "1/mnt/a" and precedes virtual items.
        entry.SortKey = (level == 1 ? QStringLiteral("9") : QStringLiteral("1")) + info.path;
    } else {
        entry.Virtual = true;
        entry.SortKey = (level == 1 ? QStringLiteral("1") : QStringLiteral("9")) + info.displayName;
    }
    // The desktop shows its display name even though it has a path.
    entry.Text = (entry.Virtual || level == 0) ? info.displayName : info.path;
    m_entries.append(entry);
    return true;
}

void PathComboModel::SortEntries(int first, int last) {
    // A stable sort by key, case-sensitive: entries with equal keys keep the shell's order.
    if (first >= last) return;
    // The current entry is remembered by PIDL, because the sort moves indexes.
    const ItemIdList current = m_current >= 0 ? m_entries[m_current].AbsolutePIDL : ItemIdList();
    std::stable_sort(m_entries.begin() + first, m_entries.begin() + last + 1,
                     [](const PathComboEntry& a, const PathComboEntry& b) { return a.SortKey < b.SortKey; });
    if (!current.isNull()) m_current = IndexOf(current);
}

int PathComboModel::IndexOf(const ItemIdList& pidl, int from) const {
    for (int i = from; i < m_entries.size(); ++i)
        if (m_shell.SamePIDL(m_entries[i].AbsolutePIDL, pidl)) return i;
    return -1;
}

void PathComboModel::SetCurrent(int index) {
    m_current = index;
    m_currentPidl = index >= 0 ? m_entries[index].AbsolutePIDL : ItemIdList();
}

void PathComboModel::Select(int index) {
    if (index < 0 || index >= m_entries.size()) index = m_entries.isEmpty() ? -1 : 0;
    SetCurrent(index);
}

bool PathComboModel::SetPIDL(const ItemIdList& pidl) {
    if (pidl.isNull()) return false;
    if (!m_currentPidl.isNull() && m_shell.SamePIDL(pidl, m_currentPidl)) return false;
    BuildCore();
    BuildNewList(pidl);
    return true;
}

void PathComboModel::BuildNewList(const ItemIdList& pidl) {
    // Check the target before dropping the old unfolded path, so a bad folder keeps the selection.
    QList<ItemIdList> chain;  // chain[k] is the ancestor at level k; chain.last() the folder itself
    // Walks parent() up to the empty root and prepends each step. A folder three ids deep gives
    // [root, a, a/b, a/b/c], depth 3; the empty PIDL gives depth 0.
    for (ItemIdList step = pidl;; step = step.parent()) {
        chain.prepend(step);
        if (step.isEmpty()) break;
    }
    const int depth = int(chain.size()) - 1;

    auto fixedIndex = [&](const ItemIdList& wanted, int from) {
        for (int i = from; i < m_entries.size(); ++i)
            if (m_entries[i].Fixed && m_shell.SamePIDL(m_entries[i].AbsolutePIDL, wanted)) return i;
        return -1;
    };
    // A folder that is a fixed entry is simply selected, with nothing unfolded.
    int exact = fixedIndex(pidl, 0);
    int anchor = -1;
    int firstLevel = 0;
    if (exact < 0 && depth >= 1) {
        const int levelOne = fixedIndex(chain[1], 1);
        // Below a level-1 folder other than My Computer, the path unfolds from level 2. Below My
        // Computer, it is anchored at the drive and unfolds from level 3.
        if (levelOne >= 0 && !m_shell.SamePIDL(chain[1], m_drivesPidl)) {
            anchor = levelOne;
            firstLevel = 2;
        } else if (levelOne >= 0 && depth >= 2) {
            anchor = fixedIndex(chain[2], 2);
            firstLevel = 3;
        }
    }
    // Thrown before anything is removed, so the old unfolded path and selection stay.
    if (exact < 0 && anchor < 0) throw ShellError(QStringLiteral("Invalid PIDL passed to PathComboBox"));

    // Removes non-fixed entries from the end back to index 2. The anchor moves down for each entry
    // removed before it.
    for (int i = int(m_entries.size()) - 1; i >= 2; --i) {
        if (m_entries[i].Fixed) continue;
        m_entries.removeAt(i);
        if (anchor > i) --anchor;
    }
    if (exact >= 0) {
        // IndexOf searches again, because removals before the exact entry may have moved it.
        SetCurrent(IndexOf(pidl));
        return;
    }
    AddSubFolders(chain, firstLevel, anchor + 1);
}

void PathComboModel::AddSubFolders(const QList<ItemIdList>& chain, int firstLevel, int position) {
    for (int level = firstLevel; level < chain.size(); ++level) {
        PathComboItemInfo info;
        m_shell.ItemInfo(chain[level], info);
        PathComboEntry entry;
        entry.DisplayName = info.displayName;
        entry.Level = level;
        entry.Fixed = false;
        entry.Virtual = info.path.isEmpty();
        // Unfolded entries use the open icon for both icons.
        entry.IconIndex = entry.OpenIconIndex = info.openIconIndex;
        entry.AbsolutePIDL = chain[level];
        entry.Text = entry.Virtual ? info.displayName : info.path;
        m_entries.insert(position, entry);
        // Each inserted entry becomes current in turn, so the folder itself, inserted last, ends
        // current.
        SetCurrent(position);
        ++position;
    }
}

QString PathComboModel::ExpectedText() const {
    if (m_current < 0) return {};
    // For the desktop, the expected text is its file-system path.
    if (m_current == 0) return m_desktopPath;
    if (m_entries[m_current].Virtual) return {};
    return m_entries[m_current].Text;
}

QString PathComboModel::RestoredText() const {
    const QString expected = ExpectedText();
    // The display name is shown when no path is expected, as for a virtual folder, or when the
    // path is the desktop's.
    if (m_current >= 0 && (expected.isEmpty() || expected == m_desktopPath)) return m_entries[m_current].DisplayName;
    return expected;
}

PathComboModel::AddressResult PathComboModel::DecodeAddress(const QString& text) {
    try {
        // A drive path or a network path: both are absolute paths here.
        if (text.startsWith(QLatin1Char('/'))) {
            if (!m_shell.IsDirectory(text)) return AddressResult::Rejected;
            const ItemIdList pidl = m_shell.ParsePath(text);
            if (pidl.isNull()) return AddressResult::Rejected;
            if (!m_currentPidl.isNull() && m_shell.SamePIDL(pidl, m_currentPidl)) return AddressResult::Unchanged;
            SetPIDL(pidl);
            return AddressResult::Changed;
        }
        if (!m_showVirtualFolders) return AddressResult::Rejected;
        // Tries each root folder from rDesktop to rHistory. The first whose display name equals
        // the text, ignoring case, is chosen.
        for (int root = kv::shell::rDesktop; root <= kv::shell::rHistory; ++root) {
            const ItemIdList pidl =
                m_shell.SpecialFolderPIDL(kv::shell::RootFolderCSIDL(kv::shell::TGXRootFolder(root)));
            if (pidl.isNull()) continue;
            PathComboItemInfo info;
            if (!m_shell.ItemInfo(pidl, info)) continue;
            if (info.displayName.compare(text, Qt::CaseInsensitive) != 0) continue;
            if (!m_currentPidl.isNull() && m_shell.SamePIDL(pidl, m_currentPidl)) return AddressResult::Unchanged;
            SetPIDL(pidl);
            return AddressResult::Changed;
        }
    } catch (const ShellError&) {
        // A folder outside the box's places: treated like any address that leads nowhere.
    }
    // Reached when no root folder matches, or when SetPIDL threw ShellError.
    return AddressResult::Rejected;
}

bool PathComboModel::DriveAdded(const ItemIdList& parent, const ItemIdList& item) {
    const int parentIndex = IndexOf(parent);
    // Nothing changes when the parent is not listed or the item is already listed.
    if (parentIndex < 0 || IndexOf(item) >= 0) return false;
    PathComboItemInfo info;
    m_shell.ItemInfo(item, info);
    PathComboEntry entry;
    entry.DisplayName = info.displayName;
    entry.Level = m_entries[parentIndex].Level + 1;
    // The key is always "1" plus the path, whatever the item's level.
    entry.SortKey = QStringLiteral("1") + info.path;
    entry.Virtual = info.path.isEmpty();
    entry.IconIndex = info.iconIndex;
    entry.OpenIconIndex = info.openIconIndex;
    entry.AbsolutePIDL = item;
    entry.Text = info.path.isEmpty() ? info.displayName : info.path;
    int position = parentIndex + 1;
    // Skips entries deeper than the new one, such as a drive's unfolded path, and same-level
    // entries with smaller keys. It stops at a shallower entry or a same-level key not smaller:
    // between "1/a" and "1/c", "1/b" goes before "1/c".
    while (position < m_entries.size() && m_entries[position].Level >= entry.Level) {
        if (m_entries[position].Level == entry.Level && !(m_entries[position].SortKey < entry.SortKey)) break;
        ++position;
    }
    m_entries.insert(position, entry);
    // Keeps m_current on the same entry after the insert.
    if (m_current >= position) ++m_current;
    return true;
}

bool PathComboModel::DriveRemoved(const ItemIdList& item) {
    const int index = IndexOf(item);
    // Index 0, the desktop, is never removed, and an unlisted item returns false.
    if (index <= 0) return false;
    // The drive's unfolded folders go with it.
    int end = index + 1;
    while (end < m_entries.size() && m_entries[end].Level > m_entries[index].Level) ++end;
    m_entries.remove(index, end - index);
    // A current entry after the removed block shifts back; one inside the block falls back to the
    // desktop.
    if (m_current >= end)
        m_current -= end - index;
    else if (m_current >= index)
        SetCurrent(0);
    return true;
}

bool PathComboModel::MediaChanged(const ItemIdList& item) {
    const int index = IndexOf(item);
    if (index < 0) return false;
    PathComboEntry& entry = m_entries[index];
    PathComboItemInfo info;
    m_shell.ItemInfo(item, info);
    // Only CD drives are refreshed. The cache is flushed and the info read again, so the name and
    // icons reflect the new medium.
    if (!m_shell.IsCdDrive(info.path)) return false;
    m_shell.FlushCache();
    m_shell.ItemInfo(item, info);
    entry.DisplayName = info.displayName;
    entry.IconIndex = info.iconIndex;
    entry.OpenIconIndex = info.openIconIndex;
    // An entry shown by its path keeps its text.
    if (entry.Virtual) entry.Text = info.displayName;
    return true;
}

}  // namespace kv::explorer
