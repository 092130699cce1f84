#pragma once
// A folder made in memory for tests: virtual items without file-system path, items that claim a
// file-system path (their IDs are ordinary file-system IDs, so they resolve below a real folder's
// ID list), and attributes the file system here never shows (system, compressed, shared). It can
// fail on request and counts the calls it answers, so tests see which rows were looked at.
#include <QHash>
#include <QList>
#include <QString>

#include "platform/shell/shell_folder.h"

namespace kv::shell {

class FakeShellFolder : public IShellFolder, public IShellIcon {
public:
    struct Item {
        QString name;
        bool folder = false;
        bool fileSystem = false;      // the ID is a file-system ID (kKindFolder/kKindFile)
        bool hidden = false;          // listed only with SHCONTF_INCLUDEHIDDEN
        bool notReady = false;        // a drive without medium: binding and validating fail
        ULONG attributes = 0;         // further SFGAO bits (SFGAO_COMPRESSED, SFGAO_SHARE, ...)
        DWORD fileAttributes = 0;     // find-data bits (FILE_ATTRIBUTE_SYSTEM, ...)
        qint64 size = 0;
        qint64 lastWrite = 0;         // ms since the epoch
        QString displayName;          // empty: the name
        std::shared_ptr<FakeShellFolder> subFolder;
    };

    explicit FakeShellFolder(ItemIdList absolutePidl = ItemIdList::desktop());

    // Adds (or replaces by name) an item and answers its relative ID.
    ItemIdList add(const Item& item);
    bool remove(const QString& name);
    ItemIdList idOf(const QString& name) const;  // nil when unknown
    const ItemIdList& absolutePidl() const { return m_absolutePidl; }

    // Failures on request.
    bool failEnumObjects = false;
    bool failAttributes = false;   // GetAttributesOf fails without touching the in-out value
    bool failDisplayNames = false;
    // Calls answered so far.
    int enumCalls = 0;
    int attributeCalls = 0;
    int displayNameCalls = 0;
    int findDataCalls = 0;

    HRESULT ParseDisplayName(HWND owner, const QString& displayName, ULONG* eaten, ItemIdList& pidl,
                             ULONG* attributes) override;
    HRESULT EnumObjects(HWND owner, DWORD flags, std::unique_ptr<IEnumIDList>& enumerator) override;
    HRESULT BindToObject(const ItemIdList& pidl, ShellFolderPtr& folder) override;
    HRESULT CompareIDs(LPARAM lParam, const ItemIdList& a, const ItemIdList& b) override;
    HRESULT GetAttributesOf(std::span<const ItemIdList> children, ULONG& inOut) override;
    HRESULT GetDisplayNameOf(const ItemIdList& child, DWORD flags, STRRET& name) override;
    HRESULT SetNameOf(HWND owner, const ItemIdList& child, const QString& newName, DWORD flags,
                      ItemIdList* newChild) override;
    HRESULT GetFindData(const ItemIdList& child, FindData& data) override;
    IShellIcon* shellIcon() override { return this; }
    HRESULT GetIconOf(const ItemIdList& child, UINT flags, int& iconIndex) override;

private:
    const Item* find(const ItemIdList& child) const;
    ItemIdList idFor(const Item& item) const;
    ItemIdList m_absolutePidl;
    QList<Item> m_items;
    QHash<QString, qsizetype> m_byName;
    QHash<QByteArray, qsizetype> m_byId;
};

}  // namespace kv::shell
