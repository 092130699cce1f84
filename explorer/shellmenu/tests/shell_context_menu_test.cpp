/*
 * Tests the shell context menu layer: verbs invoked on item lists, the before and after command
 * callbacks, menus shown through a scripted runner, info tips, help-text hints and the forwarding
 * of menu messages. The ShellMenus fixture writes files into a sandbox folder and points
 * XDG_DATA_HOME inside it. It also swaps in a recording message dialog service and a scripted
 * runner that picks or highlights entries by verb instead of showing a menu. items() turns paths
 * into the folder and child lists the views hand over, through FolderAndChildrenOf. invoke()
 * passes those lists to InvokeShellVerb.
 */
#include "explorer/shellmenu/shell_context_menu.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QMimeDatabase>
#include <QWidget>
#include <gtest/gtest.h>

#include "explorer/shellmenu/application_hint.h"
#include "explorer/shellmenu/file_context_menu.h"
#include "explorer/shellmenu/query_info.h"
#include "explorer/shellmenu/shell_id_list_array.h"
#include "platform/shell/fake_shell_folder.h"
#include "platform/shell/shell_common.h"
#include "platform/shell/shell_malloc.h"
#include "platform/shell/shell_namespace.h"
#include "platform/shellverbs/file_clipboard.h"
#include "platform/shellverbs/id_list_array.h"
#include "platform/shellverbs/menu_runner.h"
#include "platform/win/message_dialog.h"
#include "platform/win/program_start.h"
#include "platform/winwidgets/widget_handles.h"
#include "tests/support/sandbox.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/test_files.h"

namespace kv::shellmenu {
namespace {
using kv::shell::ItemIdList;
using kv::shell::ShellFolderPtr;

// A view's window: takes the menu messages as the explorer views do.
class MenuWindow : public QWidget {
public:
    // The handler of the menu that is up; the tests check that it is reset once a menu closes.
    ContextMenu2Ptr contextMenu2;
    // The messages that HandleShellMenuMessage reported as handled, in the order they arrived.
    std::vector<UINT> forwarded;

protected:
    bool event(QEvent* e) override {
        // Every window message is consumed here, forwarded or not, so only HandleShellMenuMessage
        // decides what lands in forwarded.
        if (e->type() == kv::WindowMessageEvent::eventType()) {
            auto* message = static_cast<kv::WindowMessageEvent*>(e);
            if (HandleShellMenuMessage(contextMenu2, *message)) forwarded.push_back(message->msg);
            return true;
        }
        return QWidget::event(e);
    }
};

// One callback: the verb and whether it came before or after the command; the defaulted == lets
// whole call sequences be compared.
struct Call {
    QString command;
    TGXCommandStatus status;
    bool operator==(const Call&) const = default;
};

class ShellMenus : public ::testing::Test {
protected:
    void SetUp() override {
        root = kv::test::Sandbox::instance().makeTestFolder();
        // Trash lives under XDG_DATA_HOME, so a delete moves files into the sandbox and not into
        // the user's own trash.
        environment.set("XDG_DATA_HOME", root + QStringLiteral("/xdg-data"));
        // x.jpg exists in both other and pics, so same-named items of different folders can be
        // told apart; pics holds four files.
        for (const char* name : {"pics/a.jpg", "pics/b.jpg", "pics/c.jpg", "other/x.jpg", "pics/x.jpg"}) write(name);
        // The clipboard is cleared so that no test's copy can feed another test's paste.
        QGuiApplication::clipboard()->clear();
    }
    void TearDown() override { QGuiApplication::clipboard()->clear(); }
    void write(const QString& relative, const QByteArray& bytes = "data") {
        // Empty bytes write the relative path itself as the content.
        kv::test::WriteFile(path(relative), bytes.isEmpty() ? relative.toUtf8() : bytes);
    }
    QString path(const QString& relative) const { return root + QLatin1Char('/') + relative; }
    ItemIdList absolute(const QString& relative) const {
        ItemIdList pidl;
        // EXPECT rather than ASSERT, so a path that cannot be resolved yields an empty list and a
        // failure while the test goes on.
        EXPECT_TRUE(kv::shell::GetPIDLFromPath(0, path(relative), pidl)) << relative.toStdString();
        return pidl;
    }
    // The folder and relative lists the views hand over.
    void items(const QStringList& relatives) {
        QList<ItemIdList> absolutes;
        for (const QString& r : relatives) absolutes.append(absolute(r));
        // An ASSERT in a void helper returns only from items, not from the test that called it.
        ASSERT_EQ(FolderAndChildrenOf(absolutes, folder, children), S_OK);
    }
    TGXContextCommand recorder(bool cancel = false) {
        // Records every call; with cancel set, clearing execute at csBefore stops the command.
        return [this, cancel](QObject*, const QString& command, TGXCommandStatus status, bool& execute) {
            calls.push_back({command, status});
            if (cancel && status == csBefore) execute = false;
        };
    }
    bool invoke(const QString& verb, const TGXContextCommand& onCommand) {
        return InvokeShellVerb(0, verb, folder, int(children.size()), children.data(), onCommand);
    }

    QString root;
    kv::test::ScopedEnvironment environment;
    ShellFolderPtr folder;
    QList<ItemIdList> children;
    std::vector<Call> calls;
    // Declared before the scoped service, so the recorder outlives the scope that installs it,
    // since members are destroyed in reverse order.
    kv::RecordingMessageDialogService messages;
    kv::ScopedMessageDialogService scopedMessages{messages};
    kv::shellverbs::ScriptedMenuRunner runner;
    // Same order for the runner and its scope.
    kv::shellverbs::ScopedMenuRunner scopedRunner{runner};
};

TEST_F(ShellMenus, CopyRunsBetweenTheTwoCallbacksAndPutsTheItemsOnTheClipboard) {
    items({"pics/a.jpg", "pics/b.jpg"});
    // Copy runs between exactly one csBefore and one csAfter.
    EXPECT_TRUE(invoke("copy", recorder()));
    EXPECT_EQ(calls, (std::vector<Call>{{"copy", csBefore}, {"copy", csAfter}}));

    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    const auto files = kv::shellverbs::ReadClipboardFiles(data);
    EXPECT_EQ(files.paths, (QStringList{path("pics/a.jpg"), path("pics/b.jpg")}));
    EXPECT_EQ(files.operation, kv::shellverbs::ClipboardOperation::Copy);
    const auto array = kv::shellverbs::DecodeIdListArray(data->data(kv::shellverbs::kShellIdListArrayFormat));
    ASSERT_TRUE(array);
    // One parent folder, so the array names pics as the parent and each item by its single ID, as
    // BuildShellIdListArray does.
    EXPECT_EQ(array->parent, absolute("pics").bytes());
    EXPECT_EQ(array->children, (QList<QByteArray>{children[0].bytes(), children[1].bytes()}));
}

TEST_F(ShellMenus, CancelledBeforeTheCommandNothingRunsAndNoSecondCall) {
    items({"pics/a.jpg"});
    // A Yes is queued for a delete confirmation, but the callback cancels first, so no dialog
    // appears and the file stays.
    messages.answers = {kv::mrYes};
    EXPECT_FALSE(invoke("delete", recorder(true)));
    EXPECT_EQ(calls, (std::vector<Call>{{"delete", csBefore}}));
    EXPECT_TRUE(QFileInfo::exists(path("pics/a.jpg")));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(ShellMenus, AFailedCommandStillGetsItsAfterCallAndAnswersFalse) {
    items({"pics"});
    // A failed command still gets its csAfter call.
    EXPECT_FALSE(invoke("paste", recorder()));  // nothing on the clipboard
    EXPECT_EQ(calls, (std::vector<Call>{{"paste", csBefore}, {"paste", csAfter}}));

    calls.clear();
    items({"pics/a.jpg"});
    EXPECT_FALSE(invoke("frobnicate", recorder()));
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_TRUE(QFileInfo::exists(path("pics/a.jpg")));
    // The unknown verb changed nothing: pics still holds a, b, c and x.
    EXPECT_EQ(QDir(path("pics")).entryList(QDir::Files).size(), 4);
}

TEST_F(ShellMenus, TheFirstEntryOpensAndEveryFailedCommandNamesTheItem) {
    kv::RecordingProgramStartService starts;
    kv::ScopedProgramStartService scopedStarts{starts};
    items({"pics/a.jpg"});
    // "Open" is the first entry: command offset 0.
    runner.choose = QStringLiteral("open");
    ContextMenu2Ptr contextMenu2;
    // The runner picks open, so the program start service gets a.jpg and no error is shown.
    ShowShellContextMenu(0, 0, {}, folder, 1, children.data(), contextMenu2, {}, recorder());
    ASSERT_EQ(starts.started.size(), 1u);
    EXPECT_EQ(starts.started[0].file, path("pics/a.jpg"));
    EXPECT_TRUE(messages.shown.empty());

    // Failures that the verbs themselves do not explain: an offset past the menu, an unknown verb,
    // a paste with nothing to paste.
    ContextMenuPtr handler;
    ASSERT_EQ(GetContextMenuOf(folder, 0, children, handler), S_OK);
    PopupMenu menu;
    // Command ids from 1 up to 0x7FFF are offered; 0x7000 lies past the entries, so invoking it
    // fails.
    handler->QueryContextMenu(menu.handle(), 0, 1, 0x7FFF, CMF_EXPLORE);
    CMINVOKECOMMANDINFO info;
    info.lpVerb = MAKEINTRESOURCEA(0x7000);
    EXPECT_TRUE(FAILED(handler->InvokeCommand(info)));
    info.lpVerb = "frobnicate";
    EXPECT_TRUE(FAILED(handler->InvokeCommand(info)));
    items({"pics"});
    EXPECT_FALSE(invoke("paste", recorder()));
    // Three failures give three error dialogs, each quoting the item's path; the prefix "\"" plus
    // path("pics") matches both pics/a.jpg and pics.
    ASSERT_EQ(messages.shown.size(), 3u);
    for (const kv::MessageRequest& shown : messages.shown) {
        EXPECT_EQ(shown.type, kv::MsgDlgType::Error);
        EXPECT_TRUE(shown.text.contains(QStringLiteral("\"%1").arg(path("pics")))) << shown.text.toStdString();
    }
}

TEST_F(ShellMenus, ItemsWithoutAHandlerRunNothing) {
    auto fake = std::make_shared<kv::shell::FakeShellFolder>();
    const ItemIdList virtualItem = fake->add({.name = QStringLiteral("Printer")});
    // A fake folder's item has no handler, and neither has a null folder; neither call reaches the
    // callback.
    EXPECT_FALSE(InvokeShellVerb(0, "copy", fake, 1, &virtualItem, recorder()));
    EXPECT_FALSE(InvokeShellVerb(0, "copy", nullptr, 1, &virtualItem, recorder()));
    EXPECT_TRUE(calls.empty());
}

TEST_F(ShellMenus, CopyImgFiresTwiceWhenCopyRunsOnceWhenCancelledNeverFromAMultiItemMenu) {
    QObject list;
    int copyImg = 0;
    bool cancel = false;
    const TNotifyEvent onCopyImg = [&](QObject* sender) {
        EXPECT_EQ(sender, &list);
        ++copyImg;
    };
    const TGXContextCommand onContextCommand = [&](QObject* sender, const QString&, TGXCommandStatus s, bool& e) {
        EXPECT_EQ(sender, &list);
        if (cancel && s == csBefore) e = false;
    };
    const TGXContextCommand doContextCommand = [&](QObject*, const QString& c, TGXCommandStatus s, bool& e) {
        // ListViewContextCommand passes each call on to onContextCommand and may raise onCopyImg.
        ListViewContextCommand(&list, onContextCommand, onCopyImg, c, s, e);
    };
    items({"pics/a.jpg"});
    EXPECT_TRUE(invoke("copy", doContextCommand));
    // Copy raises OnCopyImg at csBefore and again at csAfter.
    EXPECT_EQ(copyImg, 2);
    copyImg = 0;
    cancel = true;
    EXPECT_FALSE(invoke("cut", doContextCommand));
    // Cut cancelled at csBefore raises it once and never reaches csAfter.
    EXPECT_EQ(copyImg, 1);
    copyImg = 0;
    cancel = false;
    EXPECT_TRUE(invoke("delete", [&](QObject*, const QString& c, TGXCommandStatus s, bool& e) {
        // The No is queued from inside the callback, ahead of the confirmation; the declined
        // delete answers false and raises OnCopyImg zero times.
        messages.answers = {kv::mrNo};
        ListViewContextCommand(&list, onContextCommand, onCopyImg, c, s, e);
    }) == false);
    EXPECT_EQ(copyImg, 0);
    // "copy" with OnCopyImg unassigned runs all the same.
    EXPECT_TRUE(invoke("copy", [&](QObject*, const QString& c, TGXCommandStatus s, bool& e) {
        ListViewContextCommand(&list, {}, {}, c, s, e);
    }));

    // Three items: the menu runs without callbacks, so Copy raises neither event.
    MenuWindow window;
    items({"pics/a.jpg", "pics/b.jpg", "pics/c.jpg"});
    QGuiApplication::clipboard()->clear();
    runner.choose = QStringLiteral("copy");
    // Three items with copy chosen: the files reach the clipboard, yet copyImg stays 0 and the
    // menu offers no rename.
    ShowSelectionContextMenu(kv::HandleOf(&window), 0, {}, folder, children, true, window.contextMenu2, [] {},
                             doContextCommand);
    EXPECT_EQ(copyImg, 0);
    EXPECT_FALSE(runner.lastMenu.findByVerb("rename"));
    EXPECT_EQ(kv::shellverbs::ReadClipboardFiles(QGuiApplication::clipboard()->mimeData()).paths.size(), 3);
    // The window's handler is reset once the menu closes.
    EXPECT_FALSE(window.contextMenu2);
}

TEST_F(ShellMenus, RenameFromTheMenuGoesToTheViewAlone) {
    MenuWindow window;
    items({"pics/a.jpg"});
    int renames = 0;
    runner.choose = QStringLiteral("rename");
    ShowSelectionContextMenu(kv::HandleOf(&window), 0, {}, folder, children, true, window.contextMenu2,
                             [&] { ++renames; }, recorder());
    // The rename goes to the view's callback alone; the command callback sees nothing and the file
    // keeps its name.
    EXPECT_EQ(renames, 1);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(QFileInfo::exists(path("pics/a.jpg")));
    EXPECT_FALSE(window.contextMenu2);

    // A node that may not be renamed gets no "Rename", but its commands still call back.
    runner.choose = QStringLiteral("copy");
    // false forbids renaming this node.
    ShowNodeContextMenu(kv::HandleOf(&window), 0, {}, folder, children[0], false, window.contextMenu2,
                        [&] { ++renames; }, recorder());
    EXPECT_FALSE(runner.lastMenu.findByVerb("rename"));
    EXPECT_EQ(calls, (std::vector<Call>{{"copy", csBefore}, {"copy", csAfter}}));
    // A dismissed menu runs nothing; the root node shows none.
    calls.clear();
    // An empty choice dismisses the menu.
    runner.choose.clear();
    ShowNodeContextMenu(kv::HandleOf(&window), 0, {}, folder, children[0], true, window.contextMenu2, {}, recorder());
    const int runs = runner.runs;
    // A null folder, as for the root node, shows no menu; runner.runs stays the same.
    ShowNodeContextMenu(kv::HandleOf(&window), 0, {}, nullptr, children[0], true, window.contextMenu2, {}, recorder());
    EXPECT_EQ(runner.runs, runs);
    EXPECT_TRUE(calls.empty());
}

TEST_F(ShellMenus, CommandsOfAMultiFolderListingReachTheirOwnFiles) {
    // Rows from two folders; "pics" was listed last and holds a file of the same name as a row of "other".
    items({"other/x.jpg", "pics/a.jpg"});
    messages.answers = {kv::mrYes};
    // With no callback, the delete goes through the desktop folder and the absolute lists:
    // pics/x.jpg survives while other/x.jpg lands in the sandbox trash.
    EXPECT_TRUE(invoke("delete", {}));
    EXPECT_FALSE(QFileInfo::exists(path("other/x.jpg")));
    EXPECT_FALSE(QFileInfo::exists(path("pics/a.jpg")));
    EXPECT_TRUE(QFileInfo::exists(path("pics/x.jpg")));
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/xdg-data/Trash/files/x.jpg")));
}

TEST_F(ShellMenus, PasteIntoTheDesktopReachesTheDesktopDirectory) {
    QDir().mkpath(path("desk"));
    // The override is cleared right after the paste, before the expectations run.
    kv::shell::SetDesktopDirectoryOverride(path("desk"));
    items({"pics/a.jpg"});
    ASSERT_TRUE(invoke("copy", {}));
    ItemIdList desktopItem;
    // folder and desktopItem become the true desktop folder and its item; pasting there copies
    // a.jpg into desk and leaves the original.
    ASSERT_TRUE(kv::shell::GetTrueDesktopFolderandPIDL(folder, desktopItem));
    const bool pasted = InvokeShellVerb(0, "paste", folder, 1, &desktopItem, {});
    kv::shell::SetDesktopDirectoryOverride({});
    EXPECT_TRUE(pasted);
    EXPECT_TRUE(QFileInfo::exists(path("desk/a.jpg")));
    EXPECT_TRUE(QFileInfo::exists(path("pics/a.jpg")));
}

TEST_F(ShellMenus, InfoTipsOfFilesAndNoneForVirtualItems) {
    // 2048 bytes, which the tip shows as 2.0 with one decimal in the locale's format.
    write("pics/a.jpg", QByteArray(2048, 'x'));
    items({"pics/a.jpg"});
    QueryInfoPtr info;
    ASSERT_EQ(GetQueryInfoOf(folder, 0, children[0], info), S_OK);
    char16_t* tip = nullptr;
    ASSERT_EQ(info->GetInfoTip(0, &tip), S_OK);
    const QString text = QString::fromUtf16(tip);
    // The tip is freed through the shell allocator.
    kv::shell::SHGetMalloc().Free(tip);
    // The type's name and the numbers are in the user's language (any LANG).
    const QString type = QMimeDatabase().mimeTypeForName(QStringLiteral("image/jpeg")).comment();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Type: %1\nDate Modified: ").arg(type))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\nSize: %1 ").arg(QLocale().toString(2.0, 'f', 1)))) << text.toStdString();

    auto fake = std::make_shared<kv::shell::FakeShellFolder>();
    // A virtual item gets E_FAIL and no info object.
    EXPECT_EQ(GetQueryInfoOf(fake, 0, fake->add({.name = QStringLiteral("Printer")}), info), E_FAIL);
    EXPECT_FALSE(info);
}

// A handler whose one command has the given help text, 8-bit or wide.
class HelpTextMenu : public IContextMenu2 {
public:
    // The text answered to GCS_HELPTEXTA requests.
    QString help;
    // When set, the help text goes into the char buffer as UTF-16 text, even though the request
    // was the 8-bit one.
    bool wide = false;
    // Adds a save command at id first and a submenu "More" without a command; it returns 1 as the
    // count of ids used.
    HRESULT QueryContextMenu(HMENU menu, UINT, UINT first, UINT, UINT) override {
        kv::shellverbs::MenuItem item;
        item.id = int(first);
        item.verb = QStringLiteral("save");
        menu->items.push_back(item);
        kv::shellverbs::MenuItem sub;
        sub.kind = kv::shellverbs::MenuItem::Kind::Submenu;
        sub.text = QStringLiteral("More");
        menu->items.push_back(sub);
        return 1;
    }
    HRESULT InvokeCommand(const CMINVOKECOMMANDINFO&) override { return S_OK; }
    HRESULT GetCommandString(uintptr_t id, UINT type, UINT*, char* buffer, UINT size) override {
        // Only command offset 0 exists.
        if (id != 0) return E_INVALIDARG;
        const QString text = type == GCS_VERBA ? QStringLiteral("save") : help;
        if (wide && type == GCS_HELPTEXTA) {
            const std::u16string w = text.toStdU16String();
            // At most size bytes are copied, the two-byte terminator included.
            std::memcpy(buffer, w.c_str(), qMin<size_t>(size, (w.size() + 1) * 2));
        } else {
            qstrncpy(buffer, text.toUtf8().constData(), size);
        }
        return S_OK;
    }
    HRESULT HandleMenuMsg(UINT, WPARAM, LPARAM) override { return S_OK; }
};

class HelpTextProvider : public ContextMenuProvider {
public:
    // One handler serves every request, so the test can change its fields between menus.
    std::shared_ptr<HelpTextMenu> menu = std::make_shared<HelpTextMenu>();
    HRESULT GetUIObjectOf(const ShellFolderPtr&, HWND, std::span<const ItemIdList>, ContextMenuPtr& out) override {
        out = menu;
        return S_OK;
    }
};

TEST_F(ShellMenus, HighlightedCommandsShowTheirHelpWithoutAmpersands) {
    HelpTextProvider provider;
    // For this scope, menus get HelpTextMenu in place of the real handler.
    ScopedContextMenuProvider scoped(provider);
    MenuWindow window;
    items({"pics/a.jpg"});
    std::vector<QString> hints;
    const auto connection = QObject::connect(&ApplicationHint::instance(), &ApplicationHint::hintChanged,
                                             [&](const QString& hint) { hints.push_back(hint); });
    // The runner highlights the save entry, then the More submenu.
    runner.highlights = {QStringLiteral("save"), QStringLiteral("More")};
    for (const bool wide : {false, true}) {
        provider.menu->wide = wide;
        // Every ampersand is removed, escaped pairs too, leaving "Save  close" with two spaces.
        provider.menu->help = QStringLiteral("Save && &close");
        ShowSelectionContextMenu(kv::HandleOf(&window), 0, {}, folder, children, true, window.contextMenu2, {}, {});
    }
    QObject::disconnect(connection);
    // The entry's text, the submenu (cleared) and the closing selection (cleared), twice.
    EXPECT_EQ(hints, (std::vector<QString>{"Save  close", "", "", "Save  close", "", ""}));
    // An escaped pair, a lone ampersand and a trailing one all vanish.
    EXPECT_EQ(StripAmpersands(QStringLiteral("&&a&b&")), QStringLiteral("ab"));
}

TEST_F(ShellMenus, MenuDrawingMessagesGoToTheHandlerOnlyWhileAMenuIsUp) {
    MenuWindow window;
    // With no handler, nothing is forwarded.
    SendMessage(kv::HandleOf(&window), WM_INITMENUPOPUP, 0, 0);
    EXPECT_TRUE(window.forwarded.empty());
    window.contextMenu2 = std::make_shared<HelpTextMenu>();
    for (const UINT msg : {WM_INITMENUPOPUP, WM_MEASUREITEM, WM_DRAWITEM, WM_MENUCHAR, WM_CONTEXTMENU})
        SendMessage(kv::HandleOf(&window), msg, 0, 0);
    // WM_CONTEXTMENU is not passed on even with a handler set; the four menu drawing messages are.
    EXPECT_EQ(window.forwarded, (std::vector<UINT>{WM_INITMENUPOPUP, WM_MEASUREITEM, WM_DRAWITEM, WM_MENUCHAR}));
}

}  // namespace
}  // namespace kv::shellmenu
