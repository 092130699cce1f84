#pragma once
// The levels of the path combo box without widgets: the fixed entries (desktop, My Computer with
// its drives, the desktop's folders), the path of the folder on display unfolded below its drive
// or desktop folder, typed addresses, and drives that come and go.
#include <QList>
#include <QString>

#include "explorer/pathcombo/path_combo_entry.h"
#include "explorer/pathcombo/path_combo_namespace.h"

namespace kv::explorer {

class PathComboModel {
public:
    explicit PathComboModel(PathComboNamespace& shell);

    bool ShowVirtualFolders() const { return m_showVirtualFolders; }
    void SetShowVirtualFolders(bool show) { m_showVirtualFolders = show; }

    // Builds the fixed entries once; ShellError when the desktop or My Computer cannot be reached.
    void BuildCore();

    const QList<PathComboEntry>& Entries() const { return m_entries; }
    int CurrentIndex() const { return m_current; }
    // The selected entry's ID list, an owned copy that outlives the entry.
    const ItemIdList& CurrentPIDL() const { return m_currentPidl; }
    const QString& DesktopPath() const { return m_desktopPath; }

    // Shows a folder; false when nothing changed (nil, or already current). ShellError "Invalid
    // PIDL passed to PathComboBox" for a folder outside the desktop's folders and the drives; the
    // selection is kept then.
    bool SetPIDL(const ItemIdList& pidl);
    // Selects an entry as it stands (a re-built list).
    void Select(int index);
    // The address field's text when the user is not typing.
    QString ExpectedText() const;
    // The text the field shows after leaving it or on Escape.
    QString RestoredText() const;

    enum class AddressResult {
        Rejected,   // no such folder: beep, keep the selection
        Unchanged,  // the current folder: restore the field and select its text
        Changed,    // another folder is shown now
    };
    AddressResult DecodeAddress(const QString& text);

    // A drive appeared below parent / went away / had its medium changed. Answer whether the
    // entries changed.
    bool DriveAdded(const ItemIdList& parent, const ItemIdList& item);
    bool DriveRemoved(const ItemIdList& item);
    bool MediaChanged(const ItemIdList& item);

    int IndexOf(const ItemIdList& pidl, int from = 0) const;

private:
    bool AddEntry(const ItemIdList& pidl, int level, bool skipNonFileSystem);
    void SortEntries(int first, int last);
    void BuildNewList(const ItemIdList& pidl);
    void AddSubFolders(const QList<ItemIdList>& chain, int firstLevel, int position);
    void SetCurrent(int index);

    PathComboNamespace& m_shell;
    bool m_showVirtualFolders = true;
    QList<PathComboEntry> m_entries;
    int m_current = -1;
    ItemIdList m_currentPidl;
    ItemIdList m_desktopPidl;
    ItemIdList m_drivesPidl;
    QString m_desktopPath;
};

}  // namespace kv::explorer
