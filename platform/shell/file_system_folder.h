#pragma once
// A folder of the file system: its children are the directory's entries, named by their UTF-8
// names. Hidden means a leading dot; link means a symbolic link; a link to a directory is a folder.
#include <QCollatorSortKey>
#include <QString>
#include <vector>

#include "platform/shell/shell_folder.h"

namespace kv::shell {

// A child's place in the folder's name order; Compare gives CompareChildren's answer.
class NameSortKey {
public:
    NameSortKey(bool isFolder, QCollatorSortKey key, QByteArray bytes)
        : m_isFolder(isFolder), m_key(std::move(key)), m_bytes(std::move(bytes)) {}
    static int Compare(const NameSortKey& a, const NameSortKey& b);

private:
    bool m_isFolder;
    QCollatorSortKey m_key;
    QByteArray m_bytes;
};

class FileSystemShellFolder : public IShellFolder, public IShellIcon {
public:
    FileSystemShellFolder(QString directory, ItemIdList absolutePidl);

    const QString& directory() const { return m_directory; }
    const ItemIdList& absolutePidl() const { return m_absolutePidl; }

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

    // The path of a relative list below this folder; empty when a name is not a plain entry name.
    QString childPath(const ItemIdList& relative) const;

    // Attribute bits of one path (lstat and stat); 0 when it does not exist. Bits outside wanted
    // that cost more than the stat may be left out.
    static ULONG AttributesOfPath(const QString& path, const QByteArray& name, ULONG wanted = ~0u);
    // Find data of a path; false when it does not exist.
    static bool FindDataOfPath(const QString& path, FindData& data);
    // Folders before files, then the names without regard to case and with numbers by value
    // (p1 p2 p10); names that differ only in case keep a fixed order by their bytes.
    static int CompareChildren(const ItemIdList& a, const ItemIdList& b);
    // The order of CompareChildren for one-level lists, worked out once per item: a list that
    // sorts many rows keeps one key per row and compares keys only.
    static NameSortKey SortKeyOf(const ItemIdList& child);

protected:
    // Enumeration of a directory that does not exist: the trash answers an empty list.
    virtual HRESULT missingDirectoryResult() const;

private:
    QString m_directory;
    ItemIdList m_absolutePidl;
};

// True for a name an item ID may carry as a file-system entry ("", ".", "..", "/" and NUL are not).
bool IsPlainEntryName(QByteArrayView utf8Name);
// The shell's failure code for an errno value.
HRESULT HResultFromErrno(int error);

}  // namespace kv::shell
