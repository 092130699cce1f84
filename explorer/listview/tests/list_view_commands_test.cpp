#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

#include "explorer/listview/explorer_list_model.h"
#include "explorer/listview/tests/list_view_fixture.h"
#include "explorer/shellmenu/application_hint.h"
#include "platform/shell/shell_error.h"
#include "platform/shell/tests/qstring_printer.h"
#include "platform/shellverbs/file_clipboard.h"
#include "platform/shellverbs/menu_runner.h"
#include "platform/win/message_dialog.h"
#include "platform/win/program_start.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/test_files.h"

#include <QHeaderView>
#include <QScopeGuard>
#include <QStyle>
#include "explorer/listview/explorer_item_delegate.h"
#include <unistd.h>

using namespace kv::explorer;
using namespace kv::explorer::test;
using namespace kv::shell;
using kv::shellmenu::TGXCommandStatus;

namespace {

constexpr TGXETVOptions kAllButExecute = TGXETVOptions(tvoContextMenu | tvoAllowRename | tvoAllowDelete | tvoAllowCopy |
                                                       tvoAllowCut | tvoAllowPaste | tvoDragDrop);

QByteArray ReadText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int RowOf(TGXExplorerListView& view, const QString& name) { return int(RowNames(view).indexOf(name)); }

void Select(TGXExplorerListView& view, const QList<int>& rows) { view.SetSelectedRows(rows); }

// Commands on the list with the dialogs answered, the menu scripted and the trash in the sandbox.
class ListCommands : public ::testing::Test {
protected:
    void SetUp() override {
        root = kv::test::Sandbox::instance().makeTestFolder();
        environment.set("XDG_DATA_HOME", root + QStringLiteral("/xdg-data"));
        QGuiApplication::clipboard()->clear();
        view.SetOptions(kAllButExecute);
        view.OnContextCommand = [this](QObject* sender, const QString& command, TGXCommandStatus status, bool& execute) {
            EXPECT_EQ(sender, &view);
            calls.push_back(command + (status == kv::shellmenu::csBefore ? QStringLiteral(":before") : QStringLiteral(":after")));
            if (cancel && status == kv::shellmenu::csBefore) execute = false;
        };
        view.OnCopyImg = [this](QObject* sender) {
            EXPECT_EQ(sender, &view);
            ++copyImg;
        };
    }
    void TearDown() override { QGuiApplication::clipboard()->clear(); }
    QString folder(const QString& name, const QStringList& files, const QStringList& folders = {}) {
        const QString dir = root + QLatin1Char('/') + name;
        QDir().mkpath(dir);
        for (const QString& f : files) kv::test::WriteFile(dir + QLatin1Char('/') + f, (name + QLatin1Char('/') + f).toUtf8());
        for (const QString& d : folders) QDir().mkpath(dir + QLatin1Char('/') + d);
        return dir;
    }

    QString root;
    kv::test::ScopedEnvironment environment;  // put back after the view has gone
    TGXExplorerListView view;
    QStringList calls;
    int copyImg = 0;
    bool cancel = false;
    kv::RecordingMessageDialogService messages;
    kv::ScopedMessageDialogService scopedMessages{messages};
    kv::shellverbs::ScriptedMenuRunner runner;
    kv::shellverbs::ScopedMenuRunner scopedRunner{runner};
};

TEST_F(ListCommands, CopyRaisesBothCallbacksAndCopyImgTwiceOnceWhenCancelledNeverFromAMultiItemMenu) {
    const QString dir = folder("pics", {"a.jpg", "b.jpg"});
    view.SetDirectory(dir);
    Select(view, {RowOf(view, "a.jpg")});

    EXPECT_TRUE(view.CopySelected());
    EXPECT_EQ(calls, (QStringList{"copy:before", "copy:after"}));
    EXPECT_EQ(copyImg, 2);
    EXPECT_EQ(kv::shellverbs::ReadClipboardFiles(QGuiApplication::clipboard()->mimeData()).paths, QStringList{dir + "/a.jpg"});

    calls.clear();
    copyImg = 0;
    cancel = true;
    EXPECT_FALSE(view.CutSelected());
    EXPECT_EQ(calls, (QStringList{"cut:before"}));
    EXPECT_EQ(copyImg, 1);
    cancel = false;

    // From the menu of one item: the same protocol.
    calls.clear();
    copyImg = 0;
    runner.choose = QStringLiteral("copy");
    view.ShowSelectionContextMenu();
    EXPECT_EQ(calls, (QStringList{"copy:before", "copy:after"}));
    EXPECT_EQ(copyImg, 2);
    EXPECT_TRUE(runner.lastMenu.findByVerb("rename"));
    EXPECT_FALSE(view.ContextMenu2());  // cleared when the menu closed

    // A menu of two items runs its command without either callback and offers no rename.
    calls.clear();
    copyImg = 0;
    Select(view, {0, 1});
    view.ShowSelectionContextMenu();
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(copyImg, 0);
    EXPECT_FALSE(runner.lastMenu.findByVerb("rename"));
    EXPECT_EQ(kv::shellverbs::ReadClipboardFiles(QGuiApplication::clipboard()->mimeData()).paths.size(), 2);
}

TEST_F(ListCommands, HighlightedMenuEntriesSetTheHintWithoutAmpersands) {
    view.SetDirectory(folder("hint", {"a.jpg"}));
    Select(view, {0});
    QStringList seen;
    auto connection = QObject::connect(&kv::shellmenu::ApplicationHint::instance(),
                                       &kv::shellmenu::ApplicationHint::hintChanged,
                                       [&seen](const QString& text) { seen << text; });
    runner.highlights = {QStringLiteral("delete")};
    view.ShowSelectionContextMenu();  // highlighted, then dismissed
    QObject::disconnect(connection);
    const kv::shellverbs::MenuItem* item = runner.lastMenu.findByVerb("delete");
    ASSERT_TRUE(item);
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_FALSE(seen.first().isEmpty());
    EXPECT_EQ(seen.first(), QString(item->helpText).remove(QLatin1Char('&')));
    EXPECT_TRUE(QFileInfo::exists(view.GetItemPath(0)));  // nothing was chosen
}

TEST_F(ListCommands, PermissionsGateTheCommandsAndDeleteLeavesNothingSelected) {
    const QString dir = folder("perm", {"a.jpg", "b.jpg"});
    view.SetDirectory(dir);
    EXPECT_FALSE(view.CopySelected());  // nothing selected
    EXPECT_TRUE(calls.isEmpty());

    Select(view, {RowOf(view, "a.jpg")});
    view.SetOptions(kAllButExecute & ~TGXETVOptions(tvoAllowDelete));
    EXPECT_FALSE(view.DeleteSelected());
    EXPECT_TRUE(QFileInfo::exists(dir + "/a.jpg"));
    EXPECT_FALSE(view.SelectedRows().isEmpty());

    view.SetOptions(kAllButExecute);
    messages.answers = {kv::mrYes};
    EXPECT_TRUE(view.DeleteSelected());
    EXPECT_FALSE(QFileInfo::exists(dir + "/a.jpg"));
    EXPECT_TRUE(QFileInfo::exists(root + "/xdg-data/Trash/files/a.jpg"));
    EXPECT_TRUE(view.SelectedRows().isEmpty());

    // A cancelled delete also leaves nothing selected.
    Select(view, {RowOf(view, "b.jpg")});
    cancel = true;
    EXPECT_FALSE(view.DeleteSelected());
    EXPECT_TRUE(QFileInfo::exists(dir + "/b.jpg"));
    EXPECT_TRUE(view.SelectedRows().isEmpty());
}

TEST_F(ListCommands, CutThenPasteIntoTheBoundFolderMovesTheFile) {
    const QString from = folder("from", {"a.jpg"});
    const QString to = folder("to", {});
    view.SetDirectory(from);
    Select(view, {0});
    ASSERT_TRUE(view.CutSelected());
    view.SetDirectory(to);
    ASSERT_TRUE(view.CanPasteIntoFolder());
    calls.clear();
    EXPECT_TRUE(view.PasteIntoFolder());
    EXPECT_EQ(calls, (QStringList{"paste:before", "paste:after"}));
    EXPECT_EQ(ReadText(to + "/a.jpg"), "from/a.jpg");
    EXPECT_FALSE(QFileInfo::exists(from + "/a.jpg"));

    view.SetOptions(kAllButExecute & ~TGXETVOptions(tvoAllowPaste));
    EXPECT_FALSE(view.CanPasteIntoFolder());
    EXPECT_FALSE(view.PasteIntoFolder());
}

TEST_F(ListCommands, OverlaysAreDrawnOnlyForSharedItemsAndShortcuts) {
    const QString dir = folder("overlay", {"plain.jpg"});
    ASSERT_TRUE(QFile::link(dir + "/plain.jpg", dir + "/link.jpg"));
    view.SetViewStyleEx(gvsThumb);
    view.SetDirectory(dir);
    view.FetchRange(0, 1);
    auto drawn = [this](int row) {
        QImage image(100, 120, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        view.DrawItemOverlay(painter, row, image.rect());
        painter.end();
        return image;
    };
    const QImage link = drawn(RowOf(view, "link.jpg"));
    EXPECT_EQ(view.ItemList().Items(RowOf(view, "link.jpg"))->OverlayIndex, 1);
    // The 32 x 32 icon centred on the cell, the mark in its lower left corner.
    EXPECT_EQ(link.pixelColor(0, 0).alpha(), 0);
    EXPECT_GT(link.pixelColor(34 + 2, 44 + 30).alpha(), 0);
    const QImage plain = drawn(RowOf(view, "plain.jpg"));
    EXPECT_EQ(plain, [] { QImage i(100, 120, QImage::Format_ARGB32_Premultiplied); i.fill(Qt::transparent); return i; }());
}

TEST_F(ListCommands, CommandsOnAMultiFolderListingReachTheRightFiles) {
    const QString one = folder("one", {"x.jpg"});
    const QString two = folder("two", {"x.jpg", "y.jpg"});
    view.BeginMultiFolderListing();
    view.SetDirectory(one);
    view.SetDirectory(two);  // the list stays bound to the last folder listed
    view.EndMultiFolderListing();
    ASSERT_EQ(RowNames(view), (QStringList{"x.jpg", "x.jpg", "y.jpg"}));
    const int inOne = 0;
    ASSERT_EQ(view.GetItemPath(inOne), one + "/x.jpg");

    // Rename: the row's own file, never the same-named one of the bound folder.
    EXPECT_TRUE(view.CanEdit(inOne));
    EXPECT_TRUE(view.RenameItem(inOne, "renamed.jpg"));
    EXPECT_EQ(ReadText(one + "/renamed.jpg"), "one/x.jpg");
    EXPECT_EQ(ReadText(two + "/x.jpg"), "two/x.jpg");
    EXPECT_EQ(view.GetItemPath(inOne), one + "/renamed.jpg");

    // Info tips describe each row's own file.
    EXPECT_TRUE(view.GetItemInfoTip(inOne).contains(QStringLiteral("Size")));

    // Copy of rows from both folders puts exactly those files on the clipboard.
    Select(view, {inOne, 2});
    EXPECT_TRUE(view.CanCopySelected());
    EXPECT_TRUE(view.CopySelected());
    EXPECT_EQ(kv::shellverbs::ReadClipboardFiles(QGuiApplication::clipboard()->mimeData()).paths,
              (QStringList{one + "/renamed.jpg", two + "/y.jpg"}));

    // Delete of the first folder's row trashes that file alone.
    Select(view, {inOne});
    messages.answers = {kv::mrYes};
    EXPECT_TRUE(view.DeleteSelected());
    EXPECT_FALSE(QFileInfo::exists(one + "/renamed.jpg"));
    EXPECT_TRUE(QFileInfo::exists(two + "/x.jpg"));
    EXPECT_TRUE(QFileInfo::exists(root + "/xdg-data/Trash/info/renamed.jpg.trashinfo"));
}

TEST_F(ListCommands, RenameNeverReplacesAndRefusesBadNames) {
    const QString dir = folder("rename", {"photo.jpg", "b.jpg"});
    view.SetDirectory(dir);
    const int photo = RowOf(view, "photo.jpg");

    EXPECT_FALSE(view.RenameItem(photo, "b.jpg"));
    EXPECT_EQ(ReadText(dir + "/photo.jpg"), "rename/photo.jpg");
    EXPECT_EQ(ReadText(dir + "/b.jpg"), "rename/b.jpg");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.contains(QStringLiteral("photo.jpg")));

    for (const QString& bad : {QStringLiteral("a/b.jpg"), QString(), QStringLiteral("."), QStringLiteral("..")}) {
        EXPECT_FALSE(view.RenameItem(photo, bad)) << bad.toStdString();
        EXPECT_TRUE(QFileInfo::exists(dir + "/photo.jpg"));
    }

    view.SetOptions(kAllButExecute & ~TGXETVOptions(tvoAllowRename));
    view.Edit(photo, "Photo.jpg");
    EXPECT_TRUE(QFileInfo::exists(dir + "/photo.jpg"));

    // Case alone is a real rename; the edit's end raises OnEdited and the row shows the new name.
    view.SetOptions(kAllButExecute);
    QString edited;
    view.OnEdited = [&edited](int, QString& name) { edited = name; };
    view.Edit(photo, "Photo.jpg");
    EXPECT_EQ(edited, QStringLiteral("Photo.jpg"));
    EXPECT_TRUE(QDir(dir).entryList(QDir::Files).contains(QStringLiteral("Photo.jpg")));
    EXPECT_FALSE(QDir(dir).entryList(QDir::Files).contains(QStringLiteral("photo.jpg")));
    EXPECT_EQ(view.Model()->data(view.Model()->index(photo, 0), Qt::DisplayRole).toString(), QStringLiteral("Photo.jpg"));

    edited.clear();
    view.Edit(photo, "Photo.jpg");  // unchanged: nothing is renamed or raised
    EXPECT_TRUE(edited.isEmpty());

    // A file that vanished meanwhile: refused with a message naming it, the row unchanged.
    messages.shown.clear();
    const int b = RowOf(view, "b.jpg");
    ASSERT_TRUE(QFile::remove(dir + "/b.jpg"));
    EXPECT_FALSE(view.RenameItem(b, "c.jpg"));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.contains(QStringLiteral("b.jpg")));
    EXPECT_EQ(view.GetItemPath(b), dir + "/b.jpg");
    EXPECT_FALSE(QFileInfo::exists(dir + "/c.jpg"));
}

// The in-place editor of either style commits to its own view only: no view is handed an editor
// of the other.
TEST_F(ListCommands, TheLabelEditorRenamesInEveryStyle) {
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
        warnings << text;
    });
    const QString dir = folder("label-editor", {"a.jpg", "b.jpg"});
    view.SetDirectory(dir);
    view.show();
    const struct {
        TGXViewStyle style;
        const char* from;
        const char* to;
    } cases[] = {{gvsReport, "a.jpg", "c.jpg"}, {gvsThumb, "b.jpg", "d.jpg"}};
    for (const auto& c : cases) {
        view.SetViewStyleEx(c.style);
        Select(view, {RowOf(view, c.from)});
        view.BeginRenameSelected();
        auto* editor = view.CurrentView()->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr) << c.from;
        editor->setText(c.to);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(editor, &enter);
        QCoreApplication::processEvents();
        EXPECT_TRUE(QFileInfo::exists(dir + "/" + c.to)) << c.to;
    }
    qInstallMessageHandler(previous);
    EXPECT_TRUE(warnings.filter("does not belong to this view").isEmpty()) << warnings.join('\n').toStdString();
}

TEST_F(ListCommands, ASortWhileTheNameEditorIsOpenRenamesTheEditedFile) {
    const QString dir = folder("sort-during-edit", {});
    const struct {
        const char* name;
        int size;
    } files[] = {{"a-small.jpg", 10}, {"b-big.jpg", 3000}, {"c-mid.jpg", 2000}};
    for (const auto& f : files) kv::test::WriteFile(dir + "/" + f.name, QByteArray(f.size, 'x'));
    view.SetViewStyleEx(gvsReport);
    view.SetDirectory(dir);
    view.resize(600, 300);
    view.show();
    // Both a click on a column header and a second sort (as a watcher's refresh would run) move
    // the rows under the open editor.
    for (const int column : {1, 1}) {
        const QString from = RowNames(view).contains("b-big.jpg") ? "b-big.jpg" : "renamed.jpg";
        const QString to = from == "b-big.jpg" ? "renamed.jpg" : "again.jpg";
        Select(view, {RowOf(view, from)});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the last editor is gone
        view.BeginRenameSelected();
        auto* editor = view.CurrentView()->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->setText(to);
        const int rowBefore = RowOf(view, from);
        view.SetSortColumn(column);
        ASSERT_NE(RowOf(view, from), rowBefore);  // the edited entry moved
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(editor, &enter);
        QCoreApplication::processEvents();
        EXPECT_FALSE(QFileInfo::exists(dir + "/" + from)) << from.toStdString();
        EXPECT_TRUE(QFileInfo::exists(dir + "/" + to)) << to.toStdString();
        EXPECT_EQ(ReadText(dir + "/" + to).size(), 3000);
    }
    for (const char* untouched : {"a-small.jpg", "c-mid.jpg"}) EXPECT_TRUE(QFileInfo::exists(dir + "/" + untouched));
}

TEST_F(ListCommands, NewFolderOpensItsEditorOnTheNewNameSelectedInEveryStyle) {
    const struct {
        TGXViewStyle style;
        const char* name;
    } styles[] = {{gvsIcon, "icon"}, {gvsSmallIcon, "small"}, {gvsList, "list"}, {gvsReport, "report"}, {gvsThumb, "thumb"}};
    for (const auto& s : styles) {
        const QString dir = folder(QStringLiteral("editor-") + s.name, {"a.txt"}, {"New Folder"});
        TGXExplorerListView list;
        list.SetOptions(kAllButExecute);
        list.SetViewStyleEx(s.style);
        list.SetDirectory(dir);
        list.resize(500, 400);
        list.show();
        const int row = list.CreateNewFolder("New Folder");
        ASSERT_GE(row, 0) << s.name;
        auto* editor = list.CurrentView()->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr) << s.name;
        EXPECT_EQ(editor->text(), "New Folder (2)") << s.name;
        EXPECT_EQ(editor->selectedText(), "New Folder (2)") << s.name;
        // Typing replaces the selected name; Enter renames the new folder.
        QTest::keyClicks(editor, "Trips");
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_TRUE(QFileInfo(dir + "/Trips").isDir()) << s.name;
        EXPECT_FALSE(QFileInfo::exists(dir + "/New Folder (2)")) << s.name;
    }
}

TEST_F(ListCommands, NewFolderTakesTheFirstFreeNameAndOpensItsLabel) {
    const QString dir = folder("newfolder", {}, {"New Folder", "New Folder (2)"});
    view.SetDirectory(dir);
    view.show();
    const int row = view.CreateNewFolder("New Folder");
    EXPECT_TRUE(QFileInfo(dir + "/New Folder (3)").isDir());
    EXPECT_EQ(row, 2);  // appended at the end, unsorted
    EXPECT_EQ(view.ItemList().Count(), 3);
    EXPECT_TRUE(view.IsFolderItem(row));
    EXPECT_EQ(view.GetItemPath(row), dir + "/New Folder (3)");
    EXPECT_TRUE(view.IsEditing());
    // While the label is edited the commands are refused.
    Select(view, {0});
    EXPECT_FALSE(view.CanCopySelected());

    // A file of the base name is passed over as well.
    const QString withFile = folder("newfolder-file", {"New Folder"});
    TGXExplorerListView other;
    other.SetDirectory(withFile);
    other.CreateNewFolder("New Folder");
    EXPECT_TRUE(QFileInfo(withFile + "/New Folder (2)").isDir());
    EXPECT_TRUE(QFileInfo(withFile + "/New Folder").isFile());

    // Without a file-system folder nothing is made; a folder that refuses writing says which.
    TGXExplorerListView unbound;
    EXPECT_EQ(unbound.CreateNewFolder("New Folder"), -1);
    const QString locked = folder("locked", {});
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    TGXExplorerListView inLocked;
    inLocked.SetDirectory(locked);
    if (access(QFile::encodeName(locked).constData(), W_OK) != 0) {  // root may write anyway
        try {
            inLocked.CreateNewFolder("New Folder");
            ADD_FAILURE() << "no error";
        } catch (const ShellError& e) {
            EXPECT_TRUE(e.message().contains(locked));
        }
    }
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(ListCommands, SelectItemIsNotRaisedWhenTheLastSelectedRowIsDeselected) {
    view.SetDirectory(folder("select", {"a.jpg", "b.jpg", "c.jpg"}));
    QStringList events;
    view.OnSelectItem = [&events](int row, bool selected) { events << QStringLiteral("%1%2").arg(row).arg(selected ? '+' : '-'); };
    QItemSelectionModel* selection = view.IconView()->selectionModel();
    auto change = [&](int row, QItemSelectionModel::SelectionFlags how) {
        selection->select(view.Model()->index(row, 0), how | QItemSelectionModel::Rows);
    };
    change(0, QItemSelectionModel::Select);
    change(1, QItemSelectionModel::Select);
    change(1, QItemSelectionModel::Deselect);
    change(0, QItemSelectionModel::Deselect);  // the last one
    EXPECT_EQ(events, (QStringList{"0+", "1+", "1-"}));

    events.clear();
    view.SelectAllItems();
    view.UnselectAllItems();
    EXPECT_EQ(events, (QStringList{"0+", "1+", "2+", "0-", "1-"}));
}

TEST_F(ListCommands, ThumbIndexAtFollowsTheGridTheViewportWraps) {
    QStringList seven;
    for (int i = 0; i < 7; ++i) seven << QStringLiteral("%1.jpg").arg(i);
    const QString dir = folder("cells", seven);
    view.SetScrollBarStyle(ssNone);
    view.SetViewStyleEx(gvsThumb);
    view.SetThumbSize(60, 80, 40, 40);
    view.SetDirectory(dir);
    view.show();
    auto withViewport = [this](int width) {
        view.resize(width + view.width() - view.IconView()->viewport()->width(), 400);
        QCoreApplication::processEvents();
        view.IconView()->doItemsLayout();
        ASSERT_EQ(view.IconView()->viewport()->width(), width);
    };
    struct Case {
        int viewport, x, y, expected;
    };
    // Cells of 100 x 120: a line holds five cells from a viewport of 501 pixels, four below.
    const Case cases[] = {
        {501, 150, 130, 6}, {501, 420, 10, 4}, {501, 10, 10, 0}, {501, 499, 10, 4},
        {500, 420, 10, -1},  // right of the last whole cell of the line
        {500, 10, 130, 4},   {450, 250, 130, 6}, {450, 350, 130, -1},  // beyond the last row
    };
    for (const Case& c : cases) {
        withViewport(c.viewport);
        EXPECT_EQ(view.ThumbIndexAt(c.x, c.y), c.expected) << c.viewport << " " << c.x << "," << c.y;
        // The cell is where the view itself places that row.
        const QModelIndex shown = view.IconView()->indexAt(QPoint(c.x, c.y));
        if (c.expected >= 0) {
            EXPECT_EQ(shown.row(), c.expected);
        }
    }
    // Scrolled down by one line of a one-cell-wide grid: the vertical origin counts.
    withViewport(150);
    view.IconView()->verticalScrollBar()->setValue(120);
    EXPECT_EQ(view.ThumbIndexAt(10, 10), 1);
    EXPECT_EQ(view.IconView()->indexAt(QPoint(10, 10)).row(), 1);
    view.IconView()->verticalScrollBar()->setValue(0);

    view.RemoveItem(6);
    withViewport(501);
    EXPECT_EQ(view.ThumbIndexAt(150, 130), -1);
}

TEST_F(ListCommands, ThumbIndexAtAgreesWithTheViewAtEveryWidth) {
    QStringList seven;
    for (int i = 0; i < 7; ++i) seven << QStringLiteral("%1.jpg").arg(i);
    view.SetViewStyleEx(gvsThumb);
    view.SetThumbSize(60, 80, 40, 40);  // cells of 100 x 120
    view.SetDirectory(folder("cells-every-width", seven));
    view.show();
    // 300 pixels high: two lines fit, three do not, so a vertical scroll bar comes and goes with
    // the width.
    for (int width = 100; width <= 2000; ++width) {
        view.resize(width, 300);
        view.IconView()->doItemsLayout();
        const int viewportWidth = view.IconView()->viewport()->width();
        for (const int y : {5, 125, 245}) {
            for (int x = 0; x < viewportWidth; x += 20) {
                for (const int at : {x, std::min(x + 19, viewportWidth - 1)}) {
                    const QModelIndex shown = view.IconView()->indexAt(QPoint(at, y));
                    ASSERT_EQ(view.ThumbIndexAt(at, y), shown.isValid() ? shown.row() : -1)
                        << "width " << width << " at " << at << "," << y;
                }
            }
        }
    }
}

// Opens the delegate's style option, to find where it lays a caption out.
class CaptionProbe : public ExplorerItemDelegate {
public:
    using ExplorerItemDelegate::ExplorerItemDelegate;
    QRect CaptionRect(QAbstractItemView* view, const QModelIndex& index) const {
        QStyleOptionViewItem option;
        option.initFrom(view);
        option.widget = view;
        option.rect = view->visualRect(index);
        initStyleOption(&option, index);
        return view->style()->subElementRect(QStyle::SE_ItemViewItemText, &option, view);
    }
};

TEST_F(ListCommands, ALargeDesktopFontMakesCellsTallerInsteadOfCuttingTheirCaptions) {
    QStringList names;
    for (int i = 0; i < 7; ++i) names << QStringLiteral("holiday picture %1.jpg").arg(i);
    view.SetThumbSize(80, 80, 20, 20);  // the spacing a new options dialog gives
    view.SetDirectory(folder("captions", names));
    view.resize(600, 400);
    view.show();
    CaptionProbe probe(&view);
    const QFont before = QApplication::font();
    const auto restore = qScopeGuard([&] { QApplication::setFont(before); });
    for (const int points : {7, 14}) {
        QFont font = before;
        font.setPointSize(points);
        QApplication::setFont(font);  // as the desktop changes it, under a list already shown
        for (const TGXViewStyle style : {gvsThumb, gvsIcon, gvsSmallIcon, gvsList, gvsReport}) {
            view.SetViewStyleEx(style);
            QCoreApplication::processEvents();
            QAbstractItemView* shown = view.CurrentView();
            for (int row : {0, 6}) {
                const QModelIndex index = view.Model()->index(row, 0);
                const QRect cell = shown->visualRect(index), caption = probe.CaptionRect(shown, index);
                EXPECT_TRUE(cell.contains(caption) && caption.height() >= shown->fontMetrics().height())
                    << points << " pt, style " << style << ", row " << row << ": caption at " << caption.y()
                    << " of height " << caption.height() << " in a cell from " << cell.y() << " of height "
                    << cell.height();
            }
        }
        // Clicks on the taller cells still find their rows.
        view.SetViewStyleEx(gvsThumb);
        QCoreApplication::processEvents();
        const QRect second = view.IconView()->visualRect(view.Model()->index(6, 0));
        for (const int y : {second.top() + 2, second.bottom() - 2})
            EXPECT_EQ(view.ThumbIndexAt(second.left() + 2, y), 6) << points << " pt at " << y;
    }
}

TEST_F(ListCommands, ReleasingTheScrollThumbCompletesTheVisibleRows) {
    const QString dir = folder("tracking", {"a.jpg", "b.jpg"});
    view.SetViewStyleEx(gvsReport);
    view.SetDirectory(dir);
    view.resize(300, 200);
    view.show();
    QCoreApplication::processEvents();
    view.SetThumbTracking(true);
    for (int row = 0; row < 2; ++row) view.ItemList().Items(row)->Pending |= TGXItemData::kPendingIcon;
    view.FetchRange(0, 1);
    EXPECT_TRUE(view.ItemList().Items(0)->Pending & TGXItemData::kPendingIcon);  // placeholders while dragging
    EXPECT_EQ(view.FirstVisibleIndex(), 0);
    view.SetThumbTracking(false);
    EXPECT_FALSE(view.ThumbTracking());
    EXPECT_FALSE(view.ItemList().Items(0)->Pending & TGXItemData::kPendingIcon);
    EXPECT_FALSE(view.ItemList().Items(1)->Pending & TGXItemData::kPendingIcon);
}

TEST_F(ListCommands, KeysAndClicks) {
    const QString dir = folder("keys", {"a.jpg", "b.jpg", "c.jpg"}, {"inner"});
    view.SetDirectory(dir);
    view.SetViewStyleEx(gvsReport);
    view.resize(400, 300);
    view.show();
    QCoreApplication::processEvents();
    QAbstractItemView* report = view.CurrentView();
    auto click = [&](QAbstractItemView* on, int row, Qt::KeyboardModifiers mods) {
        const QPoint at = on->visualRect(view.Model()->index(row, 0)).center();
        QMouseEvent press(QEvent::MouseButtonPress, at, on->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, mods);
        QMouseEvent release(QEvent::MouseButtonRelease, at, on->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, mods);
        QCoreApplication::sendEvent(on->viewport(), &press);
        QCoreApplication::sendEvent(on->viewport(), &release);
        return at;
    };

    // Sticky selection: plain clicks add rows.
    view.SetStickySelect(true);
    click(report, 1, Qt::NoModifier);
    click(report, 2, Qt::NoModifier);
    EXPECT_EQ(view.SelectedRows(), (QList<int>{1, 2}));
    view.SetStickySelect(false);

    // Ctrl+NumPad+ fits the columns only in the report style.
    view.ReportView()->header()->resizeSection(0, 5);
    QKeyEvent plus(QEvent::KeyPress, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier, QStringLiteral("+"));
    QCoreApplication::sendEvent(report, &plus);
    EXPECT_GT(view.ReportView()->header()->sectionSize(0), 5);

    // In the thumbnail view a Shift+click selects nothing and reaches OnMouseDown.
    view.SetViewStyleEx(gvsThumb);
    QCoreApplication::processEvents();
    Select(view, {0});
    QList<QPoint> downs;
    view.OnMouseDown = [&downs](Qt::MouseButton button, Qt::KeyboardModifiers mods, int x, int y) {
        EXPECT_EQ(button, Qt::LeftButton);
        EXPECT_EQ(mods, Qt::ShiftModifier);
        downs << QPoint(x, y);
    };
    const QPoint at = click(view.IconView(), 2, Qt::ShiftModifier);
    EXPECT_EQ(downs, QList<QPoint>{at});
    EXPECT_EQ(view.SelectedRows(), QList<int>{0});

    // Enter on a folder enters it, without tvoAllowExecute.
    Select(view, {RowOf(view, "inner")});
    int dblClicks = 0;
    view.OnDblClick = [&dblClicks] { ++dblClicks; };
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(view.IconView(), &enter);
    EXPECT_EQ(dblClicks, 1);
    EXPECT_EQ(view.Directory(), dir + "/inner");
}

TEST_F(ListCommands, DoubleClickFollowsALinkToAFolderAndStartsFilesOnlyWhenAllowed) {
    const QString target = folder("target", {"t.jpg"});
    const QString dir = folder("links", {"doc.txt"});
    ASSERT_TRUE(QFile::link(target, dir + "/to-target"));
    kv::RecordingProgramStartService starts;
    kv::ScopedProgramStartService scopedStarts(starts);

    view.SetDirectory(dir);
    Select(view, {RowOf(view, "doc.txt")});
    view.DblClick();
    EXPECT_TRUE(starts.started.empty());
    view.SetOptions(kAllButExecute | tvoAllowExecute);
    view.DblClick();
    EXPECT_EQ(starts.started.size(), 1u);

    view.SetOptions(kAllButExecute);
    Select(view, {RowOf(view, "to-target")});
    view.DblClick();
    EXPECT_EQ(RowNames(view), QStringList{"t.jpg"});
}

}  // namespace

namespace {

// Records where each menu was asked to open, and dismisses it.
class PlacedMenuRunner : public kv::shellverbs::MenuRunner {
public:
    int run(const kv::shellverbs::ShellMenu&, const QPoint& screenPos, QWidget*,
            const kv::shellverbs::MenuHighlight&) override {
        at << screenPos;
        return 0;
    }
    QList<QPoint> at;
};

}  // namespace

// The Menu key and Shift+F10 open the selection's menu on the current item (the first selected
// one when the current item is not selected), however far away the mouse pointer is.
TEST_F(ListCommands, TheMenuKeysOpenTheMenuOnTheCurrentItemNotAtTheMousePointer) {
    view.SetDirectory(folder("menu-keys", {"a.jpg", "b.jpg", "c.jpg", "d.jpg"}));
    view.resize(500, 400);
    view.show();
    PlacedMenuRunner placed;
    kv::shellverbs::ScopedMenuRunner scopedPlaced{placed};
    const struct {
        const char* keys;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    } keys[] = {{"Menu", Qt::Key_Menu, Qt::NoModifier}, {"Shift+F10", Qt::Key_F10, Qt::ShiftModifier}};
    for (const TGXViewStyle style : {gvsThumb, gvsReport}) {
        view.SetViewStyleEx(style);
        QCoreApplication::processEvents();
        QAbstractItemView* shown = view.CurrentView();
        const auto globalCell = [&](int row) {
            const QRect cell = shown->visualRect(view.Model()->index(row, 0));
            return QRect(shown->viewport()->mapToGlobal(cell.topLeft()), cell.size());
        };
        for (const auto& k : keys) {
            // The pointer rests beside the window, far from every item.
            QCursor::setPos(view.mapToGlobal(QPoint(view.width() + 300, view.height() + 300)));
            const struct {
                const char* what;
                QList<int> selected;
                int current;
                int menuOn;  // -1: no menu
            } cases[] = {
                {"current and selected", {RowOf(view, "a.jpg"), RowOf(view, "c.jpg")}, RowOf(view, "c.jpg"), RowOf(view, "c.jpg")},
                {"current not selected", {RowOf(view, "b.jpg")}, RowOf(view, "d.jpg"), RowOf(view, "b.jpg")},
                {"nothing selected", {}, RowOf(view, "a.jpg"), -1},
            };
            for (const auto& c : cases) {
                SCOPED_TRACE(std::string(k.keys) + ", " + c.what + (style == gvsThumb ? ", thumbnails" : ", report"));
                shown->selectionModel()->setCurrentIndex(view.Model()->index(c.current, 0), QItemSelectionModel::NoUpdate);
                Select(view, c.selected);
                const qsizetype before = placed.at.size();
                QTest::keyClick(shown, k.key, k.mods);
                if (c.menuOn < 0) {
                    EXPECT_EQ(placed.at.size(), before);
                    continue;
                }
                ASSERT_EQ(placed.at.size(), before + 1);
                EXPECT_TRUE(globalCell(c.menuOn).contains(placed.at.back()))
                    << placed.at.back().x() << ", " << placed.at.back().y();
            }
        }
        // The window system's own request for the Menu key, which comes beside the key, adds
        // no second menu.
        Select(view, {0});
        const qsizetype before = placed.at.size();
        QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(2, 2), shown->mapToGlobal(QPoint(2, 2)));
        QCoreApplication::sendEvent(shown, &request);
        EXPECT_EQ(placed.at.size(), before);
    }
}
