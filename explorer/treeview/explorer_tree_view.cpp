#include "explorer/treeview/explorer_tree_view.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

#include "platform/shell/pidl_manager.h"
#include "platform/shell/shell_error.h"
#include "platform/shell/shell_namespace.h"
#include "platform/shell/shell_new.h"
#include "platform/shell/system_image_list.h"
#include "platform/shellverbs/file_clipboard.h"
#include "platform/shellverbs/file_verbs.h"
#include "platform/win/message_dialog.h"
#include "platform/winwidgets/widget_handles.h"

namespace kv::explorer {

using shell::ItemIdList;
using shell::ShellFolderPtr;

namespace {

// Attributes asked for each child of a first listing.
constexpr ULONG kPopulateAttributes = shell::SFGAO_HASSUBFOLDER | shell::SFGAO_FILESYSTEM | shell::SFGAO_FOLDER |
                                      shell::SFGAO_FILESYSANCESTOR | shell::SFGAO_COMPRESSED | shell::SFGAO_SHARE |
                                      shell::SFGAO_LINK;
constexpr ULONG kRelistAttributes = shell::SFGAO_HASSUBFOLDER | shell::SFGAO_FOLDER;
constexpr DWORD kRenameFlags = 0x20;

class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

class FlagGuard {
public:
    explicit FlagGuard(bool& flag) : m_flag(flag), m_old(flag) { m_flag = true; }
    ~FlagGuard() { m_flag = m_old; }
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;

private:
    bool& m_flag;
    bool m_old;
};

// The attributes a folder reports for one child; none when it fails.
ULONG AttributesOf(const ShellFolderPtr& folder, const ItemIdList& child, ULONG mask) {
    if (!folder || child.isNull()) return 0;
    ULONG inOut = mask;
    return SUCCEEDED(folder->GetAttributesOf(std::span<const ItemIdList>(&child, 1), inOut)) ? inOut : 0;
}

// a names b or one of b's ancestors.
bool IsParentOrEqual(const ItemIdList& a, const ItemIdList& b) {
    if (a.isNull() || b.isNull()) return false;
    return b.bytes().startsWith(a.bytes().chopped(2));
}

}  // namespace

TGXExplorerTreeView::TGXExplorerTreeView(QWidget* parent)
    : TGXCustomTreeView(parent), m_model(new TGXShellTreeModel(this)) {
    setObjectName(QStringLiteral("TGXExplorerTreeView"));
    shell::SHGetDesktopFolder(m_desktop);
    SetupChangeNotification();
    SetupDragSource();
    m_model->CompressedColor = palette().color(QPalette::WindowText);
    m_model->ExtraData = [this](TGXTreeNode* node, int role) { return NodeData(node, role); };
    // The edit is applied only when the namespace renamed the item; the new name takes its place
    // among its siblings.
    m_model->Rename = [this](TGXTreeNode* node, const QString& text) {
        if (text == node->Text || !RenameNode(node, text)) return false;
        node->Text = text;
        SortChildren(node->Parent());
        return true;
    };
    setModel(m_model);
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    setIconSize(QSize(shell::SystemImageList::kSmall, shell::SystemImageList::kSmall));
    setExpandsOnDoubleClick(true);
    connect(this, &QTreeView::expanded, this, &TGXExplorerTreeView::Expanded);
    setAcceptDrops(true);  // drops need no option; they go to the shell's targets
    InitialLoad();
}

TGXExplorerTreeView::~TGXExplorerTreeView() {
    if (m_listView) m_listView->SetLinkedTreeView(nullptr);
}

// ---------------------------------------------------------------- properties

void TGXExplorerTreeView::SetRootFolder(shell::TGXRootFolder root) {
    if (m_rootFolder == root) return;
    m_rootFolder = root;
    InitialLoad();
}

void TGXExplorerTreeView::SetCustomRootDirectory(const QString& path) {
    if (m_customRootDirectory == path) return;
    m_customRootDirectory = path;
    m_rootFolder = shell::rCustom;
    InitialLoad();
}

void TGXExplorerTreeView::SetRootAlias(const QString& alias) {
    if (TGXTreeNode* root = RootNode()) {
        // Without an alias the root shows its own name again.
        if (alias.isEmpty()) shell::GetDisplayName(m_desktop, root->AbsolutePIDL, root->Text);
        else root->Text = alias;
        m_model->NodeChanged(root);
    }
    m_rootAlias = alias;
}

void TGXExplorerTreeView::SetFolderTypes(TGXFolderTypes types) {
    if (m_folderTypes == types) return;
    m_folderTypes = types;
    // Re-lists every expanded node in tree order; a node is re-listed before its children are
    // visited, so only nodes that survived are walked.
    std::function<void(TGXTreeNode*)> relist = [&](TGXTreeNode* node) {
        if (!IsExpanded(node)) return;
        ExpandObjectNode(node);
        for (int i = 0; i < node->Count(); ++i) relist(node->Item(i));
    };
    if (TGXTreeNode* root = RootNode()) relist(root);
}

void TGXExplorerTreeView::SetOptions(TGXETVOptions options) {
    m_options = options;
    setDragEnabled(options & tvoDragDrop);
}

void TGXExplorerTreeView::SetCompressedColor(const QColor& color) {
    if (m_model->CompressedColor == color) return;
    m_model->CompressedColor = color;
    viewport()->update();
}

void TGXExplorerTreeView::SetCheckmarks(bool on) {
    if (m_model->Checkmarks == on) return;
    // The nodes, their expansion and the selection stay: only the check boxes come or go.
    m_model->Checkmarks = on;
    m_model->AllChanged();
}

void TGXExplorerTreeView::SetListView(TreeLinkedList* list) {
    if (m_listView == list) return;
    if (m_listView) m_listView->SetLinkedTreeView(nullptr);
    m_listView = list;
    if (!m_listView) return;
    m_listView->SetLinkedTreeView(this);
    if (TGXTreeNode* node = Selected()) {
        ShellFolderPtr folder;
        NodeFolder(node, folder);
        m_listView->SetFolderandPIDL(folder, node->AbsolutePIDL);
    }
}

void TGXExplorerTreeView::SetDesktopFolder(ShellFolderPtr desktop) {
    m_desktop = std::move(desktop);
    InitialLoad();
}

// ---------------------------------------------------------------- nodes and selection

TGXTreeNode* TGXExplorerTreeView::Selected() const { return m_model->NodeOf(currentIndex()); }

void TGXExplorerTreeView::SetSelected(TGXTreeNode* node) {
    if (!node) {
        setCurrentIndex({});
        return;
    }
    setCurrentIndex(m_model->IndexOf(node));
}

bool TGXExplorerTreeView::IsExpanded(const TGXTreeNode* node) const {
    return node && isExpanded(m_model->IndexOf(node));
}

void TGXExplorerTreeView::Expand(TGXTreeNode* node) {
    if (node) expand(m_model->IndexOf(node));
}

void TGXExplorerTreeView::Collapse(TGXTreeNode* node, bool recursive) {
    if (!node) return;
    if (recursive)
        for (int i = 0; i < node->Count(); ++i) Collapse(node->Item(i), true);
    collapse(m_model->IndexOf(node));
}

TGXTreeNode* TGXExplorerTreeView::NextVisible(TGXTreeNode* node, bool up) const {
    const QModelIndex index = m_model->IndexOf(node);
    return m_model->NodeOf(up ? indexAbove(index) : indexBelow(index));
}

// ---------------------------------------------------------------- listing

DWORD TGXExplorerTreeView::EnumerationFlags() const {
    DWORD flags = 0;
    if (m_folderTypes & ftFolders) flags |= shell::SHCONTF_FOLDERS;
    if (m_folderTypes & ftNonFolders) flags |= shell::SHCONTF_NONFOLDERS;
    if (m_folderTypes & ftIncludeHidden) flags |= shell::SHCONTF_INCLUDEHIDDEN;
    return flags;
}

bool TGXExplorerTreeView::Listed(const ItemIdList& absolutePidl) const {
    return (m_folderTypes & ftIncludeSystem) || !shell::PathFromPIDL(absolutePidl).isEmpty();
}

void TGXExplorerTreeView::InitialLoad() {
    m_model->SetRoot(nullptr);
    if (!m_desktop) return;
    ItemIdList rootPidl;
    if (m_rootFolder == shell::rCustom) {
        if (!shell::GetItemIDFromPath(kv::HandleOf(parentWidget()), m_desktop, m_customRootDirectory, rootPidl))
            throw shell::ShellError(QStringLiteral("Could not retrieve PIDL for custom folder"));
    } else if (FAILED(shell::SHGetSpecialFolderLocation(kv::HandleOf(this), shell::RootFolderCSIDL(m_rootFolder), rootPidl))) {
        return;  // a special folder this system does not have
    }

    auto root = std::make_unique<TGXTreeNode>();
    ShellFolderPtr rootFolder;
    if (m_rootFolder == shell::rDesktop) rootFolder = m_desktop;
    else m_desktop->BindToObject(rootPidl, rootFolder);
    shell::GetDisplayName(m_desktop, rootPidl, root->Text);
    root->ImageIndex = shell::SysIconIndexOfPIDL(rootPidl, false);
    root->SelectedIndex = shell::SysIconIndexOfPIDL(rootPidl, true);
    root->AbsolutePIDL = rootPidl;
    root->RelativePIDL = rootPidl.isEmpty() ? rootPidl : rootPidl.last();
    root->Folder = rootFolder;

    if (rootPidl.isEmpty()) {
        root->ParentFolder = rootFolder;
    } else {
        const ItemIdList parentPidl = rootPidl.parent();
        if (parentPidl.isEmpty()) root->ParentFolder = m_desktop;
        else m_desktop->BindToObject(parentPidl, root->ParentFolder);
    }
    if (root->ParentFolder)
        root->Compressed = (AttributesOf(root->ParentFolder, root->RelativePIDL, shell::SFGAO_COMPRESSED) &
                            shell::SFGAO_COMPRESSED) && !shell::PathFromPIDL(rootPidl).isEmpty();
    root->HasChildren = true;
    if (!m_rootAlias.isEmpty()) root->Text = m_rootAlias;

    TGXTreeNode* node = root.get();
    m_model->SetRoot(std::move(root));
    Expand(node);
}

void TGXExplorerTreeView::PopulateNode(TGXTreeNode* node) {
    if (!node) return;
    ShellFolderPtr folder;
    NodeFolder(node, folder);
    std::unique_ptr<shell::IEnumIDList> items;
    if (FAILED(folder->EnumObjects(kv::HandleOf(this), EnumerationFlags(), items)) || !items) return;

    WaitCursor wait;
    std::vector<std::unique_ptr<TGXTreeNode>> children;
    ItemIdList item;
    while (items->Next(item) == shell::S_OK) {
        if (!Listed(node->AbsolutePIDL + item)) continue;
        auto child = std::make_unique<TGXTreeNode>(node);
        shell::GetDisplayName(folder, item, child->Text);
        child->ParentFolder = folder;
        AddNodeData(child.get(), nullptr, item);
        const ULONG attrs = AttributesOf(folder, item, kPopulateAttributes);
        if (attrs & shell::SFGAO_LINK) child->OverlayIndex = 1;
        if (attrs & shell::SFGAO_SHARE) child->OverlayIndex = 0;
        child->Compressed = attrs & shell::SFGAO_COMPRESSED;
        // Files listed in the tree get no expand button: they have nothing to list.
        child->HasChildren = (m_folderTypes & ftNonFolders) ? (attrs & shell::SFGAO_FOLDER) : (attrs & shell::SFGAO_HASSUBFOLDER);
        children.push_back(std::move(child));
    }
    if (children.empty()) {
        node->HasChildren = false;
        m_model->NodeChanged(node);
        return;
    }
    m_model->AppendChildren(node, std::move(children));
    SortChildren(node);
}

void TGXExplorerTreeView::ExpandObjectNode(TGXTreeNode* node) {
    if (m_busy || !node) return;
    FlagGuard busy(m_busy);
    WaitCursor wait;
    ShellFolderPtr folder;
    NodeFolder(node, folder);
    std::unique_ptr<shell::IEnumIDList> enumerator;
    if (FAILED(folder->EnumObjects(kv::HandleOf(this), EnumerationFlags(), enumerator)) || !enumerator) return;

    QList<ItemIdList> items;
    ItemIdList item;
    while (enumerator->Next(item) == shell::S_OK)
        if (Listed(node->AbsolutePIDL + item)) items.append(item);

    // Children that still exist keep their nodes (and what is expanded below them).
    for (int row = node->Count() - 1; row >= 0; --row) {
        const int found = shell::IndexOfPIDL(items, node->Item(row)->RelativePIDL);
        if (found < 0) m_model->RemoveChild(node, row);
        else items.removeAt(found);
    }

    std::vector<std::unique_ptr<TGXTreeNode>> added;
    for (const ItemIdList& fresh : items) {
        ShellFolderPtr own;
        folder->BindToObject(fresh, own);
        auto child = std::make_unique<TGXTreeNode>(node);
        AddNodeData(child.get(), own, fresh);
        shell::GetDisplayName(folder, fresh, child->Text);
        const ULONG attrs = AttributesOf(folder, fresh, kRelistAttributes);
        child->HasChildren = (m_folderTypes & ftNonFolders) ? (attrs & shell::SFGAO_FOLDER) : (attrs & shell::SFGAO_HASSUBFOLDER);
        added.push_back(std::move(child));
    }
    m_model->AppendChildren(node, std::move(added));
    if (node->Count() == 0) {
        node->HasChildren = false;
        m_model->NodeChanged(node);
    }
    SortChildren(node);
}

void TGXExplorerTreeView::NodeFolder(TGXTreeNode* node, ShellFolderPtr& folder) {
    folder.reset();
    if (!node) throw shell::ShellError(QStringLiteral("Invalid Folder"));
    if (!node->Folder) {
        if (node->AbsolutePIDL.isEmpty()) node->Folder = m_desktop;
        else if (node->ParentFolder) node->ParentFolder->BindToObject(node->RelativePIDL, node->Folder);
    }
    if (!node->Folder) throw shell::ShellError(QStringLiteral("Invalid Folder"));
    folder = node->Folder;
}

void TGXExplorerTreeView::GetParentFolder(TGXTreeNode* node) {
    if (node->Parent()) NodeFolder(node->Parent(), node->ParentFolder);
}

void TGXExplorerTreeView::AddNodeData(TGXTreeNode* node, ShellFolderPtr folder, const ItemIdList& relativePidl) {
    if (!node) return;
    if (folder) node->Folder = std::move(folder);
    node->RelativePIDL = relativePidl;
    node->AbsolutePIDL = node->Parent()
                             ? shell::PidlManager().CombinePIDLs(node->Parent()->AbsolutePIDL, relativePidl, QStringLiteral("AddNodeData"))
                             : shell::PidlManager().CopyPIDL(relativePidl, QStringLiteral("AddNodeData"));
    if (!node->ParentFolder) GetParentFolder(node);
}

TGXTreeNode* TGXExplorerTreeView::AddNewNode(TGXTreeNode* parent, const ItemIdList& absolutePidl) {
    if (!parent || absolutePidl.isNull() || absolutePidl.isEmpty()) return nullptr;
    const ItemIdList relative = absolutePidl.last();
    auto child = std::make_unique<TGXTreeNode>(parent);
    ShellFolderPtr parentFolder;
    NodeFolder(parent, parentFolder);
    // The parent's folder names the item as the desktop would name the absolute list.
    shell::GetDisplayName(parentFolder, relative, child->Text);
    ShellFolderPtr own;
    m_desktop->BindToObject(absolutePidl, own);
    AddNodeData(child.get(), own, relative);
    const QString path = shell::PathFromPIDL(absolutePidl);
    if (!path.isEmpty()) {
        child->ImageIndex = shell::SysIconIndexOfPath(path, false);
        child->SelectedIndex = shell::SysIconIndexOfPath(path, true);
    }
    const ULONG attrs = AttributesOf(child->ParentFolder, relative,
                                     shell::SFGAO_LINK | shell::SFGAO_SHARE | shell::SFGAO_HASSUBFOLDER);
    if (attrs & shell::SFGAO_LINK) child->OverlayIndex = 1;
    if (attrs & shell::SFGAO_SHARE) child->OverlayIndex = 0;
    // A new folder with subfolders can be expanded like any listed one.
    child->HasChildren = attrs & shell::SFGAO_HASSUBFOLDER;
    TGXTreeNode* result = child.get();
    std::vector<std::unique_ptr<TGXTreeNode>> one;
    one.push_back(std::move(child));
    m_model->AppendChildren(parent, std::move(one));
    SortChildren(parent);
    return result;
}

TGXTreeNode* TGXExplorerTreeView::GetNodeFromPIDL(const ItemIdList& absolutePidl, bool createMissing) {
    TGXTreeNode* root = RootNode();
    if (!root || absolutePidl.isNull()) return nullptr;
    if (root->AbsolutePIDL == absolutePidl) return root;
    if (!IsParentOrEqual(root->AbsolutePIDL, absolutePidl)) return nullptr;
    // Only the levels on the target's path are listed. A level listed earlier may lack an item
    // made since: that level is listed again, once, before the search gives up.
    TGXTreeNode* deepest = root;
    for (;;) {
        bool freshlyListed = false;
        if (deepest->Count() == 0) {
            PopulateNode(deepest);
            freshlyListed = true;
        }
        TGXTreeNode* next = ChildOnPath(deepest, absolutePidl);
        if (!next && !freshlyListed) {
            ExpandObjectNode(deepest);
            next = ChildOnPath(deepest, absolutePidl);
        }
        if (!next) break;
        if (next->AbsolutePIDL == absolutePidl) return next;
        deepest = next;
    }
    if (!createMissing) return nullptr;
    TGXTreeNode* result = deepest;
    for (int level = deepest->AbsolutePIDL.count(); result && level < absolutePidl.count(); ++level)
        result = AddNewNode(result, result->AbsolutePIDL + absolutePidl.at(level));
    return result;
}

TGXTreeNode* TGXExplorerTreeView::ChildOnPath(TGXTreeNode* node, const ItemIdList& absolutePidl) const {
    for (TGXTreeNode* child = node->GetFirstChild(); child; child = child->GetNextSibling())
        if (IsParentOrEqual(child->AbsolutePIDL, absolutePidl)) return child;
    return nullptr;
}

TGXTreeNode* TGXExplorerTreeView::FindNodeByPIDL(const ItemIdList& absolutePidl) const {
    std::function<TGXTreeNode*(TGXTreeNode*)> find = [&](TGXTreeNode* node) -> TGXTreeNode* {
        if (node->AbsolutePIDL == absolutePidl) return node;
        for (int i = 0; i < node->Count(); ++i)
            if (TGXTreeNode* hit = find(node->Item(i))) return hit;
        return nullptr;
    };
    return RootNode() && !absolutePidl.isNull() ? find(RootNode()) : nullptr;
}

void TGXExplorerTreeView::SelectPath(const QString& path) {
    if (!RootNode()) return;
    // Parsed from the desktop, so the absolute list also finds nodes below a custom root.
    ItemIdList pidl;
    if (!shell::GetItemIDFromPath(kv::HandleOf(parentWidget()), m_desktop, path, pidl)) return;
    SelectListedNode(pidl);
}

void TGXExplorerTreeView::SelectListedNode(const ItemIdList& absolutePidl) {
    TGXTreeNode* node = GetNodeFromPIDL(absolutePidl, false);
    if (!node) return;
    SetSelected(node);
    scrollTo(m_model->IndexOf(node), QAbstractItemView::PositionAtTop);
}

void TGXExplorerTreeView::GetSelectedPath(QString& path) const {
    const TGXTreeNode* node = Selected();
    path = node ? shell::PathFromPIDL(node->AbsolutePIDL) : QString();
}

void TGXExplorerTreeView::SelectPIDLText(const QString& text) {
    if (text.isEmpty()) return;
    ItemIdList pidl = shell::StringToPIDL(text);
    if (pidl.isNull()) return;
    SelectListedNode(pidl);
    shell::PidlManager().FreePIDL(pidl);
}

void TGXExplorerTreeView::SelectedPIDLText(QString& text) const {
    const TGXTreeNode* node = Selected();
    text = node ? shell::PIDLToString(node->AbsolutePIDL) : QString();
}

bool TGXExplorerTreeView::RenameNode(TGXTreeNode* node, const QString& newName) {
    if (!(m_options & tvoAllowRename) || !node || !node->ParentFolder) return false;
    ItemIdList newRelative;
    const BYTE kind = node->RelativePIDL.count() == 1 ? node->RelativePIDL.kind() : 0;
    const QString path = shell::PathFromPIDL(node->AbsolutePIDL);
    if ((kind == shell::kKindFolder || kind == shell::kKindFile) && !path.isEmpty()) {
        // An entry of the file system goes through the file verbs: they never replace an
        // existing entry, handle a case-only rename on file systems that fold case, and a
        // refusal names the file, as the shell's own rename would.
        const kv::shellverbs::VerbOutcome renamed = kv::shellverbs::FileVerbs::rename(path, newName);
        if (!renamed.ok()) {
            if (!renamed.message.isEmpty()) kv::MessageDlg(renamed.message, kv::MsgDlgType::Error, kv::mbOK, 0);
            return false;
        }
        newRelative = ItemIdList::fromItem(kind, newName);
    } else {
        const HRESULT hr =
            node->ParentFolder->SetNameOf(kv::HandleOf(this), node->RelativePIDL, newName, kRenameFlags, &newRelative);
        if (FAILED(hr) || newRelative.isNull()) return false;
    }
    // The new lists are complete before the old ones go.
    ItemIdList newAbsolute = node->AbsolutePIDL.parent() + newRelative;
    node->RelativePIDL = newRelative;
    node->AbsolutePIDL = std::move(newAbsolute);
    node->Folder.reset();
    m_desktop->BindToObject(node->AbsolutePIDL, node->Folder);
    // The nodes below still name the old path: they are dropped and listed again.
    if (node->Count() > 0) {
        const bool wasExpanded = IsExpanded(node);
        m_model->DeleteChildren(node);
        node->HasChildren = true;
        if (wasExpanded) {
            FlagGuard expanding(m_expanding);
            try {
                PopulateNode(node);
            } catch (const shell::ShellError&) {
                // The renamed item may not be a folder any more; its node simply has no children.
            }
            expand(m_model->IndexOf(node));
        }
    }
    return true;
}

void TGXExplorerTreeView::SortChildren(TGXTreeNode* node) {
    m_model->SortChildren(node, [](const TGXTreeNode* a, const TGXTreeNode* b) {
        int order = 0;
        if (a->ParentFolder && !a->RelativePIDL.isNull() && !b->RelativePIDL.isNull()) {
            const HRESULT hr = a->ParentFolder->CompareIDs(0, a->RelativePIDL, b->RelativePIDL);
            // A failed comparison carries no order.
            if (SUCCEEDED(hr)) order = shell::CompareOrder(hr);
        }
        if (order == 0) order = QString::localeAwareCompare(a->Text, b->Text);
        return order < 0;
    });
}

void TGXExplorerTreeView::InvalidateNode(TGXTreeNode* node) {
    if (!node) return;
    const QRect rect = visualRect(m_model->IndexOf(node));
    if (rect.isValid() && viewport()->rect().intersects(rect)) viewport()->update(rect);
}

// ---------------------------------------------------------------- drives, expansion, editing

bool TGXExplorerTreeView::IsDriveNode(TGXTreeNode* node) const {
    if (!node || node->AbsolutePIDL.isEmpty()) return false;
    return shell::IsDriveRoot(node->AbsolutePIDL) ||
           (AttributesOf(node->ParentFolder, node->RelativePIDL, shell::SFGAO_REMOVABLE) & shell::SFGAO_REMOVABLE);
}

bool TGXExplorerTreeView::DriveNeedsMedium(TGXTreeNode* node) const {
    if (!IsDriveNode(node) || !node->ParentFolder) return false;
    ULONG validate = shell::SFGAO_VALIDATE;
    return FAILED(node->ParentFolder->GetAttributesOf(std::span<const ItemIdList>(&node->RelativePIDL, 1), validate));
}

bool TGXExplorerTreeView::CanExpand(TGXTreeNode* node) {
    if (!node || (!node->HasChildren && node->Count() == 0)) return false;
    if (DriveNeedsMedium(node)) {
        kv::MessageDlg(QStringLiteral("No disk in drive"), kv::MsgDlgType::Error, kv::mbOK, 0);
        return false;
    }
    if (node->Count() > 0) ExpandObjectNode(node);
    else PopulateNode(node);
    return true;
}

void TGXExplorerTreeView::Expanded(const QModelIndex& index) {
    if (m_expanding) return;
    FlagGuard expanding(m_expanding);
    TGXTreeNode* node = m_model->NodeOf(index);
    bool allowed = false;
    try {
        allowed = CanExpand(node);
    } catch (const shell::ShellError& error) {
        ShowError(error.message());
    }
    if (!allowed) collapse(index);
}

bool TGXExplorerTreeView::CanEdit(TGXTreeNode* node) {
    if (!node || shell::IsDriveRoot(node->AbsolutePIDL)) return false;
    const bool renamable = AttributesOf(node->ParentFolder, node->RelativePIDL, shell::SFGAO_CANRENAME) & shell::SFGAO_CANRENAME;
    const bool allowed = !OnEditing || OnEditing(node);
    return renamable && allowed;
}

bool TGXExplorerTreeView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    // Only an edit that would start is asked about (not every key or click the view passes by).
    const bool starts = trigger == QAbstractItemView::AllEditTriggers || (editTriggers() & trigger);
    // A tree that may not rename (a folder picker) opens no editor: an edit it would refuse at
    // the end is no edit to offer.
    if (starts && (!(m_options & tvoAllowRename) || !CanEdit(m_model->NodeOf(index)))) return false;
    return TGXCustomTreeView::edit(index, trigger, event);
}

void TGXExplorerTreeView::ShowError(const QString& message) const {
    kv::MessageDlg(message, kv::MsgDlgType::Error, kv::mbOK, 0);
}

// ---------------------------------------------------------------- input and selection

void TGXExplorerTreeView::keyPressEvent(QKeyEvent* event) {
    // The menu keys open the selected node's menu on that node, wherever the mouse is.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool menuKey = (event->key() == Qt::Key_Menu && !mods) ||
                         (event->key() == Qt::Key_F10 && mods == Qt::ShiftModifier);
    if (menuKey && state() != QAbstractItemView::EditingState) {
        event->accept();
        if (TGXTreeNode* node = Selected(); node && (m_options & tvoContextMenu)) ShowKeyboardNodeMenu(node);
        return;
    }
    const QString text = event->text();
    if (text == QLatin1String("k")) Expand(Selected());
    else if (text == QLatin1String("m")) Collapse(Selected(), true);
    // The key goes on to the control either way (type-ahead, + and - of the keypad).
    m_upKeyDown = event->key() == Qt::Key_Up;
    TGXCustomTreeView::keyPressEvent(event);
    m_upKeyDown = false;
}

void TGXExplorerTreeView::mousePressEvent(QMouseEvent* event) {
    // A right click selects the node it hits.
    if (event->button() == Qt::RightButton) {
        const QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid()) setCurrentIndex(index);
    }
    TGXCustomTreeView::mousePressEvent(event);
}

void TGXExplorerTreeView::mouseReleaseEvent(QMouseEvent* event) {
    TGXCustomTreeView::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid()) Click();
}

void TGXExplorerTreeView::Click() {
    emit OnClick();
    TGXTreeNode* node = Selected();
    if (!node || !IsDriveNode(node) ||
        !(AttributesOf(node->ParentFolder, node->RelativePIDL, shell::SFGAO_REMOVABLE) & shell::SFGAO_REMOVABLE))
        return;
    if (!DriveNeedsMedium(node)) {
        try {
            ExpandObjectNode(node);
        } catch (const shell::ShellError& error) {
            ShowError(error.message());
        }
        if (m_listView) m_listView->RefreshView();
    } else {
        m_model->DeleteChildren(node);
        if (TGXTreeNode* next = NextVisible(node, false)) SetSelected(next);
    }
}

void TGXExplorerTreeView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    TGXCustomTreeView::currentChanged(current, previous);
    Change(m_model->NodeOf(current));
}

void TGXExplorerTreeView::Change(TGXTreeNode* node) {
    if (node && DriveNeedsMedium(node)) {
        // A drive without medium is stepped over in the direction the selection moved.
        if (TGXTreeNode* next = NextVisible(node, m_upKeyDown)) SetSelected(next);
        return;
    }
    if (m_listView) {
        if (node) {
            try {
                ShellFolderPtr folder;
                NodeFolder(node, folder);
                m_listView->SetFolderandPIDL(folder, node->AbsolutePIDL);
            } catch (const shell::ShellError& error) {
                ShowError(error.message());
            }
        } else {
            m_listView->ReleaseFolder(true);
        }
    }
    emit OnChange(node);
}

void TGXExplorerTreeView::focusInEvent(QFocusEvent* event) {
    TGXCustomTreeView::focusInEvent(event);
    InvalidateNode(Selected());
}

// ---------------------------------------------------------------- shell menus and verbs

HWND TGXExplorerTreeView::OwnerWindowHandle() const {
    auto* self = const_cast<TGXExplorerTreeView*>(this);
    if (auto* owner = qobject_cast<QWidget*>(self->parent())) return kv::HandleOf(owner);
    if (QWidget* parent = self->parentWidget()) return kv::HandleOf(parent);
    return kv::HandleOf(self);
}

ShellFolderPtr TGXExplorerTreeView::MenuFolderOf(const TGXTreeNode* node) const {
    // The root is never offered to the shell's verbs: deleting or renaming the folder the whole
    // tree stands on would pull the tree from under itself.
    return node && node->Parent() ? node->ParentFolder : nullptr;
}

void TGXExplorerTreeView::DoContextCommand(QObject* sender, const QString& command,
                                           shellmenu::TGXCommandStatus status, bool& execute) {
    shellmenu::TreeViewContextCommand(sender ? sender : this, OnContextCommand, command, status, execute);
}

void TGXExplorerTreeView::BeginRenameSelected() {
    if (TGXTreeNode* node = Selected()) QAbstractItemView::edit(m_model->IndexOf(node));
}

QList<ItemIdList> TGXExplorerTreeView::FoldersChangedBy(const QString& verb, const TGXTreeNode* node) const {
    QList<ItemIdList> folders;
    if (!node) return folders;
    if (verb == QLatin1String("delete")) {
        if (node->Parent()) folders.append(node->Parent()->AbsolutePIDL);
    } else if (verb == QLatin1String("paste") || verb == QLatin1String("newfolder")) {
        folders.append(node->AbsolutePIDL);
        // A cut and paste also empties the folders the items came from.
        const auto files = kv::shellverbs::ReadClipboardFiles(QGuiApplication::clipboard()->mimeData());
        if (verb == QLatin1String("paste") && files.operation == kv::shellverbs::ClipboardOperation::Cut) {
            for (const QString& path : files.paths) {
                ItemIdList source;
                if (shell::GetPIDLFromPath(OwnerWindowHandle(), QFileInfo(path).absolutePath(), source) &&
                    !folders.contains(source))
                    folders.append(source);
            }
        }
    }
    return folders;
}

void TGXExplorerTreeView::RefreshFolders(const QList<ItemIdList>& folders) {
    SetDropTarget(nullptr);  // the highlighted node may be about to go
    for (const ItemIdList& pidl : folders) {
        TGXTreeNode* node = FindNodeByPIDL(pidl);
        if (!node) continue;
        try {
            if (node->Count() > 0) {
                ExpandObjectNode(node);  // existing children keep their nodes
            } else {
                // Not listed (or listed empty): it lists itself when expanded, so it is shown
                // collapsed, and only its expand button may change.
                if (IsExpanded(node)) collapse(m_model->IndexOf(node));
                const ULONG mask = (m_folderTypes & ftNonFolders) ? shell::SFGAO_FOLDER : shell::SFGAO_HASSUBFOLDER;
                node->HasChildren = AttributesOf(node->ParentFolder, node->RelativePIDL, mask) & mask;
                m_model->NodeChanged(node);
            }
        } catch (const shell::ShellError&) {
            // A folder that cannot be bound any more keeps its node until it is listed again.
        }
    }
}

bool TGXExplorerTreeView::InvokeNodeCommand(TGXTreeNode* node, const QString& verb) {
    const ShellFolderPtr folder = MenuFolderOf(node);
    if (!folder) return false;
    CommandEffect effect;
    const ItemIdList item = node->RelativePIDL;  // the node may be gone when the command returns
    const bool done =
        shellmenu::InvokeShellVerb(OwnerWindowHandle(), verb, folder, 1, &item, WatchedCommand(node, effect));
    if (effect.ran) RefreshFolders(effect.changed);
    return done;
}

shellmenu::TGXContextCommand TGXExplorerTreeView::WatchedCommand(TGXTreeNode* node, CommandEffect& effect) {
    return [this, node, &effect](QObject*, const QString& command, shellmenu::TGXCommandStatus status,
                                 bool& execute) {
        DoContextCommand(this, command, status, execute);
        if (status == shellmenu::csBefore && execute) effect.changed = FoldersChangedBy(command, node);
        if (status == shellmenu::csAfter) effect.ran = true;
    };
}

void TGXExplorerTreeView::ShowNodeContextMenu(TGXTreeNode* node) { ShowNodeContextMenu(node, QCursor::pos()); }

void TGXExplorerTreeView::ShowNodeContextMenu(TGXTreeNode* node, const QPoint& screenPos) {
    const ShellFolderPtr folder = MenuFolderOf(node);
    if (!folder) return;
    const bool renameAllowed = node == Selected() && CanEdit(node);
    CommandEffect effect;
    const ItemIdList item = node->RelativePIDL;
    shellmenu::ShowNodeContextMenu(kv::HandleOf(this), OwnerWindowHandle(), screenPos, folder, item,
                                   renameAllowed, m_contextMenu2, [this] { BeginRenameSelected(); },
                                   WatchedCommand(node, effect));
    if (effect.ran) RefreshFolders(effect.changed);
}

TGXTreeNode* TGXExplorerTreeView::NodeAtLabel(const QPoint& viewportPos) const {
    const QModelIndex index = indexAt(viewportPos);
    TGXTreeNode* node = m_model->NodeOf(index);
    if (!node) return nullptr;
    // The check box, icon and caption count; the indentation, the expand button and the empty
    // rest of the line do not.
    const QRect rect = visualRect(index);
    int width = iconSize().width() + fontMetrics().horizontalAdvance(node->Text) + 16;
    if (m_model->Checkmarks) width += style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this) + 4;
    return viewportPos.x() >= rect.left() && viewportPos.x() < rect.left() + width ? node : nullptr;
}

void TGXExplorerTreeView::SetDropTarget(TGXTreeNode* node) {
    if (m_dropTarget == node) return;
    m_dropTarget = node;
    viewport()->update();
}

void TGXExplorerTreeView::contextMenuEvent(QContextMenuEvent* event) {
    // The menu keys are handled as keys (on the selected node); the window system's own request
    // that comes with them would open a second menu at the mouse.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        event->accept();
        return;
    }
    if (m_options & tvoContextMenu) {
        if (TGXTreeNode* node = NodeAtLabel(viewport()->mapFromGlobal(event->globalPos()))) {
            event->accept();
            ShowHighlightedNodeMenu(node, QCursor::pos());
            return;
        }
    }
    TGXCustomTreeView::contextMenuEvent(event);
}

void TGXExplorerTreeView::ShowKeyboardNodeMenu(TGXTreeNode* node) {
    const QModelIndex index = m_model->IndexOf(node);
    scrollTo(index);
    const QRect rect = visualRect(index);
    // On the node's caption, just past its icon, as a right click there would put it.
    const QPoint at(rect.left() + iconSize().width() + 6, rect.center().y());
    ShowHighlightedNodeMenu(node, viewport()->mapToGlobal(at));
}

void TGXExplorerTreeView::ShowHighlightedNodeMenu(TGXTreeNode* node, const QPoint& screenPos) {
    SetDropTarget(node);
    InvalidateNode(Selected());
    struct ClearHighlight {
        TGXExplorerTreeView* tree;
        ~ClearHighlight() {
            tree->SetDropTarget(nullptr);
            tree->InvalidateNode(tree->Selected());
        }
    } clear{this};
    ShowNodeContextMenu(node, screenPos);
}

bool TGXExplorerTreeView::event(QEvent* event) {
    if (event->type() == kv::WindowMessageEvent::eventType()) {
        // The messages of a node's menu while it is up: its drawing goes to the menu's handler,
        // the highlighted command's help text becomes the application's hint.
        shellmenu::HandleShellMenuMessage(m_contextMenu2, *static_cast<kv::WindowMessageEvent*>(event));
        return true;
    }
    return TGXCustomTreeView::event(event);
}

// ---------------------------------------------------------------- icons and tips

int TGXExplorerTreeView::GetImageIndex(TGXTreeNode* node) {
    if (node->ImageIndex < 0) {
        if (node->ParentFolder) node->ImageIndex = shell::ShellIconIndex(node->ParentFolder, node->RelativePIDL, false);
        if (node->ImageIndex < 0) node->ImageIndex = shell::SysIconIndexOfPIDL(node->AbsolutePIDL, false);
    }
    return node->ImageIndex;
}

int TGXExplorerTreeView::GetSelectedIndex(TGXTreeNode* node) {
    if (node->SelectedIndex < 0) {
        if (AttributesOf(node->ParentFolder, node->RelativePIDL, shell::SFGAO_FOLDER) & shell::SFGAO_FOLDER) {
            node->SelectedIndex = shell::ShellIconIndex(node->ParentFolder, node->RelativePIDL, true);
            if (node->SelectedIndex < 0) node->SelectedIndex = shell::SysIconIndexOfPIDL(node->AbsolutePIDL, true);
        } else {
            node->SelectedIndex = GetImageIndex(node);
        }
    }
    return node->SelectedIndex;
}

QString TGXExplorerTreeView::InfoTip(TGXTreeNode* node) const {
    if (!node) return {};
    QString type;
    shell::FileTypeName(node->AbsolutePIDL, type);
    const QString path = shell::PathFromPIDL(node->AbsolutePIDL);
    QStringList lines;
    if (!type.isEmpty()) lines << QStringLiteral("Type: %1").arg(type);
    if (!path.isEmpty()) lines << QStringLiteral("Location: %1").arg(path);
    return lines.isEmpty() ? node->Text : lines.join(QLatin1Char('\n'));
}

QIcon TGXExplorerTreeView::IconFor(int index, int overlay) {
    const qint64 key = qint64(index) * 4 + overlay + 1;
    auto cached = m_icons.constFind(key);
    if (cached != m_icons.constEnd()) return *cached;
    QPixmap pixmap = QPixmap::fromImage(shell::SystemImageList::instance().image(index, shell::SystemImageList::kSmall));
    if (overlay >= 0) {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF corner(0, 8, 8, 8);
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::white);
        painter.drawRect(corner.adjusted(0.5, 0.5, -0.5, -0.5));
        if (overlay == 1) {  // the shortcut arrow
            QPainterPath arrow;
            arrow.moveTo(2, 14);
            arrow.lineTo(6, 10);
            painter.drawPath(arrow);
            painter.drawLine(QPointF(6, 10), QPointF(3.5, 10));
            painter.drawLine(QPointF(6, 10), QPointF(6, 12.5));
        } else {  // the shared hand
            painter.setBrush(QColor(0, 90, 200));
            painter.drawEllipse(corner.adjusted(1.5, 1.5, -1.5, -1.5));
        }
    }
    const QIcon icon(pixmap);
    m_icons.insert(key, icon);
    return icon;
}

QVariant TGXExplorerTreeView::NodeData(TGXTreeNode* node, int role) {
    switch (role) {
    case Qt::DecorationRole: {
        QIcon icon = IconFor(GetImageIndex(node), node->OverlayIndex);
        const int open = GetSelectedIndex(node);
        if (open != node->ImageIndex) {
            QIcon both;
            both.addPixmap(icon.pixmap(iconSize()), QIcon::Normal);
            both.addPixmap(IconFor(open, node->OverlayIndex).pixmap(iconSize()), QIcon::Selected);
            return both;
        }
        return icon;
    }
    case Qt::ToolTipRole: return m_infoTips ? QVariant(InfoTip(node)) : QVariant();
    case Qt::BackgroundRole:
        if (node != m_dropTarget) return {};
        return palette().brush(QPalette::Inactive, QPalette::Highlight);
    default: return {};
    }
}

}  // namespace kv::explorer
