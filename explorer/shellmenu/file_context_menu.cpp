/*
 * Supplies the context-menu handler for file-system items. The provider resolves each child to an
 * absolute path and an absolute item list, then hands back a FileContextMenu holding the paths and
 * the encoded id-list array. QueryContextMenu builds the command model from kv::shellverbs, drops
 * commands above the caller's id limit, splices the rest into the caller's menu and remembers the
 * first id. GetCommandString and InvokeCommand find commands by their offset from that first id,
 * so QueryContextMenu must run before either of them. A ScopedContextMenuProvider can swap the
 * provider for a scope.
 */
#include "explorer/shellmenu/file_context_menu.h"

#include <QDir>
#include <QGuiApplication>
#include <QClipboard>
#include <algorithm>
#include <cstring>

#include "explorer/shellmenu/shell_id_list_array.h"
#include "platform/shell/shell_common.h"
#include "platform/shell/shell_new.h"
#include "platform/shellverbs/file_clipboard.h"
#include "platform/shellverbs/file_verbs.h"
#include "platform/win/message_dialog.h"
#include "platform/winwidgets/widget_handles.h"

namespace kv::shellmenu {
using kv::shell::ItemIdList;
using kv::shell::ShellFolderPtr;
using kv::shellverbs::MenuItem;

namespace {
// The provider installed by ScopedContextMenuProvider, or null for the built-in file provider.
ContextMenuProvider* g_current = nullptr;

// UTF-8 into a fixed buffer, cut at a character boundary and always terminated.
void copyText(const QString& text, char* buffer, UINT size) {
    if (!buffer || size == 0) return;
    QByteArray bytes = text.toUtf8();
    // One byte is kept for the terminator, then length steps back over UTF-8 continuation bytes
    // (10xxxxxx). For example, "aéb" is 61 C3 A9 62; with size 3, length is first 2, but byte 2
    // (A9) is a continuation byte, so only "a" is written.
    qsizetype length = qMin<qsizetype>(bytes.size(), qsizetype(size) - 1);
    while (length > 0 && length < bytes.size() && (uchar(bytes[length]) & 0xC0) == 0x80) --length;
    std::memcpy(buffer, bytes.constData(), size_t(length));
    buffer[length] = '\0';
}

// Removes, at every depth, the commands whose id exceeds idLast. Items of other kinds stay, even
// submenus that end up empty.
void addBelow(std::vector<MenuItem>& items, UINT idLast) {
    std::erase_if(items, [idLast](const MenuItem& item) {
        return item.kind == MenuItem::Kind::Command && UINT(item.id) > idLast;
    });
    for (MenuItem& item : items) addBelow(item.children, idLast);
}

// The largest id at any depth, counting items of every kind; an empty list gives 0.
int largestId(const std::vector<MenuItem>& items) {
    int largest = 0;
    for (const MenuItem& item : items) largest = qMax(largest, qMax(item.id, largestId(item.children)));
    return largest;
}
}  // namespace

// Fails on the first child that is null, has no parsing name, or whose name is not an absolute
// path. paths is cleared first, but after a failure it keeps the entries appended before that
// child.
bool PathsOfItems(const ShellFolderPtr& folder, std::span<const ItemIdList> children, QStringList& paths) {
    paths.clear();
    if (!folder || children.empty()) return false;
    for (const ItemIdList& child : children) {
        kv::shell::STRRET name;
        if (child.isNull() || FAILED(folder->GetDisplayNameOf(child, kv::shell::SHGDN_FORPARSING, name))) return false;
        QString path;
        kv::shell::StrRetToString(child, name, true, path);
        if (!QDir::isAbsolutePath(path)) return false;  // a virtual item
        paths.append(path);
    }
    return true;
}

FileContextMenu::FileContextMenu(QStringList paths, QByteArray idListArray)
    : m_paths(std::move(paths)), m_idListArray(std::move(idListArray)) {}

HRESULT FileContextMenu::QueryContextMenu(HMENU menu, UINT indexMenu, UINT idCmdFirst, UINT idCmdLast, UINT flags) {
    if (!menu) return E_INVALIDARG;
    kv::shellverbs::MenuRequest request;
    request.paths = m_paths;
    // Rename is offered only when the caller allows it, and paste only when the clipboard holds
    // files.
    request.canRename = (flags & CMF_CANRENAME) != 0;
    request.canPaste = !kv::shellverbs::ReadClipboardFiles(QGuiApplication::clipboard()->mimeData()).isEmpty();
    request.firstId = int(idCmdFirst);
    // The builder numbers ids from idCmdFirst; ids past idCmdLast are then dropped.
    m_menu = kv::shellverbs::BuildShellMenu(request);
    addBelow(m_menu.items, idCmdLast);
    m_first = idCmdFirst;
    // An indexMenu past the end appends the commands.
    const auto at = menu->items.begin() + qMin<qsizetype>(indexMenu, qsizetype(menu->items.size()));
    menu->items.insert(at, m_menu.items.begin(), m_menu.items.end());
    const int largest = largestId(m_menu.items);
    // The number of offsets used: with first id 1 and largest id 12 this is 12. With no id at or
    // above the first id it is 0, which is still a success code.
    return HRESULT(largest >= int(idCmdFirst) ? largest - int(idCmdFirst) + 1 : 0);
}

const MenuItem* FileContextMenu::itemAt(uintptr_t offset) const {
    // Offsets above 0x7FFF are refused. Otherwise the offset is added to the first id, so with
    // first id 1, offset 4 looks up id 5.
    if (offset > 0x7FFF) return nullptr;
    return m_menu.findById(int(m_first + UINT(offset)));
}

HRESULT FileContextMenu::GetCommandString(uintptr_t idCmd, UINT type, UINT*, char* buffer, UINT cchMax) {
    const MenuItem* item = itemAt(idCmd);
    if (!item) return E_INVALIDARG;
    switch (type) {
    case GCS_VERBA: copyText(item->verb, buffer, cchMax); return S_OK;
    case GCS_HELPTEXTA: copyText(item->helpText, buffer, cchMax); return S_OK;
    // Every command that is found counts as valid.
    case GCS_VALIDATEA: return S_OK;
    default: return E_INVALIDARG;
    }
}

QString FileContextMenu::itemsText() const {
    if (m_paths.isEmpty()) return {};
    // Two paths "/a" and "/b" give "\"/a\" and 1 more items".
    const QString first = QStringLiteral("\"%1\"").arg(m_paths.first());
    return m_paths.size() == 1 ? first : QStringLiteral("%1 and %2 more items").arg(first).arg(m_paths.size() - 1);
}

HRESULT FileContextMenu::InvokeCommand(const CMINVOKECOMMANDINFO& info) {
    QString verb;
    // A command offset of 0 (the first entry, "Open") is a null pointer, as on the platform.
    if (IS_INTRESOURCE(info.lpVerb)) {
        const MenuItem* item = itemAt(ResourceValue(info.lpVerb));
        // An unknown offset or a disabled command is reported to the user and refused.
        if (!item || !item->enabled) {
            kv::MessageDlg(QStringLiteral("The command chosen is not available for %1.").arg(itemsText()),
                           kv::MsgDlgType::Error, kv::mbOK);
            return E_INVALIDARG;
        }
        verb = item->verb;
    } else {
        // A verb given as text is passed on as it is; FileVerbs decides whether it is known.
        verb = QString::fromUtf8(info.lpVerb);
    }
    kv::shellverbs::MessageVerbPrompts prompts;
    // The owner is the widget behind info.hwnd; the id-list array travels with the paths for cut
    // and copy.
    kv::shellverbs::VerbContext context;
    context.owner = kv::WidgetFromHandle(info.hwnd);
    context.idListArray = m_idListArray;
    context.prompts = &prompts;
    const kv::shellverbs::VerbOutcome outcome = kv::shellverbs::FileVerbs::invoke(verb, m_paths, context);
    // The verbs only report; as the shell's own handler, this shows every failure, with the verb's
    // own text when it has one, so none passes in silence.
    switch (outcome.status) {
    case kv::shellverbs::VerbStatus::Done: return S_OK;
    // A refusal by the user is returned without a message.
    case kv::shellverbs::VerbStatus::Cancelled: return HRESULT_CANCELLED;
    case kv::shellverbs::VerbStatus::UnknownVerb:
        kv::MessageDlg(QStringLiteral("\"%1\" is not a command for %2.").arg(verb, itemsText()), kv::MsgDlgType::Error,
                       kv::mbOK);
        return E_INVALIDARG;
    case kv::shellverbs::VerbStatus::Failed:
        kv::MessageDlg(outcome.message.isEmpty()
                           ? QStringLiteral("The command \"%1\" failed for %2.").arg(verb, itemsText())
                           : outcome.message,
                       kv::MsgDlgType::Error, kv::mbOK);
        return E_FAIL;
    }
    // Reached only for a status outside the cases above.
    return E_FAIL;
}

HRESULT FileContextMenu::HandleMenuMsg(UINT, WPARAM, LPARAM) { return S_OK; }  // nothing is owner-drawn

HRESULT FileContextMenuProvider::GetUIObjectOf(const ShellFolderPtr& folder, HWND owner,
                                               std::span<const ItemIdList> children, ContextMenuPtr& menu) {
    // Reset first, so a failure never leaves an earlier handler in menu.
    menu.reset();
    QStringList paths;
    if (!PathsOfItems(folder, children, paths)) return E_FAIL;
    QList<ItemIdList> absolutes;
    // Children of one file-system folder: its path is parsed once and each child appended, as a
    // parse per item costs a walk over the mounted volumes each.
    const QString parentPath = paths.first().section(QLatin1Char('/'), 0, -2);
    // The fast path needs every child to be a single-level file or folder item, and every path to
    // share parentPath.
    const bool oneFolder = std::all_of(children.begin(), children.end(), [](const ItemIdList& child) {
        return child.isSingle() && (child.kind() == kv::shell::kKindFile || child.kind() == kv::shell::kKindFolder);
    }) && std::all_of(paths.begin(), paths.end(), [&parentPath](const QString& path) {
        return path.section(QLatin1Char('/'), 0, -2) == parentPath;
    });
    ItemIdList parent;
    if (oneFolder && kv::shell::GetPIDLFromPath(owner, parentPath.isEmpty() ? QStringLiteral("/") : parentPath, parent)) {
        for (const ItemIdList& child : children) absolutes.append(parent + child);
    } else {
        // If the parent cannot be resolved, or the items are mixed, each path is resolved on its
        // own.
        for (const QString& path : paths) {
            ItemIdList absolute;
            if (!kv::shell::GetPIDLFromPath(owner, path, absolute)) {
                // One unresolved path empties the list, so the id-list array is built from no
                // items rather than from part of the selection.
                absolutes.clear();
                break;
            }
            absolutes.append(absolute);
        }
    }
    menu = std::make_shared<FileContextMenu>(paths, BuildShellIdListArray(absolutes));
    return S_OK;
}

ContextMenuProvider& ContextMenuProviders() {
    // The built-in provider lives from the first call on; an installed override takes precedence
    // over it.
    static FileContextMenuProvider files;
    return g_current ? *g_current : files;
}

HRESULT GetContextMenuOf(const ShellFolderPtr& folder, HWND owner, std::span<const ItemIdList> children,
                         ContextMenuPtr& menu) {
    return ContextMenuProviders().GetUIObjectOf(folder, owner, children, menu);
}

// ScopedOverride points g_current at provider and puts the previous value back when destroyed.
ScopedContextMenuProvider::ScopedContextMenuProvider(ContextMenuProvider& provider)
    : ScopedOverride(g_current, provider) {}

}  // namespace kv::shellmenu
