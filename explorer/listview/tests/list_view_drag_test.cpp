#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QUrl>

#include "explorer/dragdrop/drag_image.h"
#include "explorer/dragdrop/drag_service.h"
#include "explorer/listview/explorer_list_model.h"
#include "explorer/listview/tests/list_view_fixture.h"
#include "platform/shell/shell_namespace.h"
#include "platform/shell/tests/qstring_printer.h"
#include "platform/shellverbs/file_clipboard.h"
#include "platform/shellverbs/id_list_array.h"
#include "platform/shellverbs/trash.h"
#include "platform/win/message_dialog.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/test_files.h"

using namespace kv::explorer;
using namespace kv::explorer::test;
using namespace kv::shell;
using namespace kv::shelldrop;

namespace {

QByteArray ReadText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList DraggedPaths(const DragRequest& request) {
    return kv::shellverbs::ReadClipboardFiles(request.data.get()).paths;
}

// A fake folder whose items never have the copy, move or link bits outside `allowed`.
class LimitedFolder : public FakeShellFolder {
public:
    using FakeShellFolder::FakeShellFolder;
    ULONG allowed = SFGAO_CANCOPY | SFGAO_CANMOVE | SFGAO_CANLINK;
    HRESULT GetAttributesOf(std::span<const ItemIdList> children, ULONG& inOut) override {
        const HRESULT hr = FakeShellFolder::GetAttributesOf(children, inOut);
        if (SUCCEEDED(hr)) inOut &= allowed | ~ULONG(SFGAO_CANCOPY | SFGAO_CANMOVE | SFGAO_CANLINK);
        return hr;
    }
};

class ListDrag : public ::testing::Test {
protected:
    void SetUp() override {
        view.SetOptions(TGXETVOptions(tvoDragDrop));
        view.OnStartOLEDrag = [this](QObject* sender) {
            EXPECT_EQ(sender, &view);
            events << QStringLiteral("start");
        };
        view.OnEndOLEDrag = [this](QObject* sender) {
            EXPECT_EQ(sender, &view);
            events << QStringLiteral("end");
        };
        drags.during = [this](DragRequest&) { events << QStringLiteral("drag"); };
    }
    // Rows a.jpg, b.jpg, c.jpg of a fake folder at a real folder's place, so they have paths.
    std::shared_ptr<LimitedFolder> BindThreeFiles() {
        const QString dir = kv::test::Sandbox::instance().makeFolder(QStringLiteral("drag-three"));
        ItemIdList pidl;
        GetPIDLFromPath(0, dir, pidl);
        auto fake = std::make_shared<LimitedFolder>(pidl);
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
            fake->add({.name = QString::fromLatin1(name), .fileSystem = true, .attributes = SFGAO_CANLINK});
        view.SetFolderandPIDL(fake, fake->absolutePidl());
        folderPath = dir;
        return fake;
    }
    int Row(const QString& name) { return int(RowNames(view).indexOf(name)); }

    kv::test::ScopedEnvironment environment;  // outlives the view
    TGXExplorerListView view;
    RecordingDragService drags;
    kv::explorer::ScopedDragService useDrags{drags};
    QStringList events;
    QString folderPath;
};

// The effects are what the folder answers for all selected items at once, handed to the drag
// as they are; the payload names the selected files; the host hears of the drag around it.
TEST_F(ListDrag, TheSelectionLeavesWithTheEffectsItsFolderAllows) {
    auto fake = BindThreeFiles();
    view.SetSelectedRows({Row("a.jpg"), Row("c.jpg")});
    const DWORD copyMoveLink = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
    for (const ULONG allowed : {ULONG(0), ULONG(SFGAO_CANCOPY | SFGAO_CANLINK), ULONG(copyMoveLink)}) {
        SCOPED_TRACE(allowed);
        fake->allowed = allowed;
        const int calls = fake->attributeCalls;
        DWORD effects = 99;
        ASSERT_EQ(view.SelectionDropEffects(effects), S_OK);
        EXPECT_EQ(effects, allowed);
        EXPECT_EQ(fake->attributeCalls, calls + 1);  // one question for the whole selection

        drags.requests.clear();
        events.clear();
        const bool right = allowed == (SFGAO_CANCOPY | SFGAO_CANLINK);
        view.BeginOLEDrag(right);
        ASSERT_EQ(drags.requests.size(), 1u);
        const DragRequest& request = drags.requests.front();
        EXPECT_EQ(request.allowedEffects, allowed);
        EXPECT_EQ(request.button, right ? 1 : 0);
        EXPECT_EQ(request.source, view.CurrentView());
        EXPECT_EQ(DraggedPaths(request), QStringList({folderPath + "/a.jpg", folderPath + "/c.jpg"}));
        EXPECT_TRUE(request.data->hasFormat(QString::fromLatin1(kv::shellverbs::kShellIdListArrayFormat)));
        EXPECT_EQ(events, QStringList({"start", "drag", "end"}));
    }
}

TEST_F(ListDrag, NothingStartsWithoutSelectionOrWhenTheFolderCannotAnswer) {
    auto fake = BindThreeFiles();
    DWORD effects = 99;
    EXPECT_EQ(view.SelectionDropEffects(effects), S_OK);
    EXPECT_EQ(effects, DROPEFFECT_NONE);
    view.BeginOLEDrag(false);

    view.SetSelectedRows({Row("b.jpg")});
    fake->failAttributes = true;
    EXPECT_TRUE(FAILED(view.SelectionDropEffects(effects)));
    view.BeginOLEDrag(false);
    EXPECT_TRUE(drags.requests.empty());
    EXPECT_TRUE(events.isEmpty());
}

// The drag runs its own event loop; a list closed meanwhile is not touched afterwards.
TEST_F(ListDrag, AListClosedDuringItsDragIsLeftAlone) {
    auto doomed = std::make_unique<TGXExplorerListView>();
    doomed->SetDirectory(kv::test::Sandbox::instance().makeFolder(QStringLiteral("drag-closed")));
    kv::test::WriteFile(doomed->Directory() + "/a.jpg", "a");
    doomed->RefreshList();
    doomed->SetSelectedRows({0});
    int ends = 0;
    doomed->OnEndOLEDrag = [&ends](QObject*) { ++ends; };
    drags.during = [&doomed](DragRequest&) { doomed.reset(); };
    TGXExplorerListView* list = doomed.get();
    list->BeginOLEDrag(false);
    EXPECT_EQ(drags.requests.size(), 1u);
    EXPECT_EQ(ends, 0);
}

// One row drags its own cell; several rows the paper stack with their count.
TEST_F(ListDrag, TheDragImageShowsOneRowOrTheCountOfSeveral) {
    BindThreeFiles();
    view.SetViewStyleEx(gvsIcon);
    view.resize(400, 300);
    view.show();
    QCoreApplication::processEvents();

    view.SetSelectedRows({Row("b.jpg")});
    view.BeginOLEDrag(false);
    const QImage cell = ItemCellDragImage(*view.CurrentView(), view.Model()->index(Row("b.jpg"), 0));
    ASSERT_FALSE(cell.isNull());
    const QRect rowRect = view.CurrentView()->visualRect(view.Model()->index(Row("b.jpg"), 0));
    EXPECT_EQ(cell.height(), rowRect.height());
    EXPECT_LE(cell.width(), rowRect.width());
    EXPECT_EQ(view.DragImage(), cell);
    ASSERT_EQ(drags.requests.size(), 1u);
    EXPECT_EQ(drags.requests.back().image.toImage(), cell);

    view.SetSelectedRows({0, 1, 2});
    view.BeginOLEDrag(false);
    const QImage stack = MultiItemDragImage(3, view.CurrentView()->font(), view.CurrentView()->palette().color(QPalette::Text));
    EXPECT_EQ(view.DragImage(), stack);
    EXPECT_EQ(drags.requests.back().image.toImage(), stack);
}

// With the mouse: either button drags the selection once it moved far enough; the right
// button's menu waits for the release and is dropped by a drag.
TEST_F(ListDrag, EitherButtonDragsTheSelectionAndTheMenuWaitsForTheRelease) {
    BindThreeFiles();
    view.resize(400, 300);
    view.show();
    for (const TGXViewStyle style : {gvsReport, gvsThumb}) {
        SCOPED_TRACE(int(style));
        view.SetOptions(TGXETVOptions(tvoDragDrop));
        view.SetViewStyleEx(style);
        QCoreApplication::processEvents();
        drags.requests.clear();
        QAbstractItemView* shown = view.CurrentView();
        QWidget* viewport = shown->viewport();
        int menus = 0;
        const QMetaObject::Connection counting =
            QObject::connect(shown, &QWidget::customContextMenuRequested, [&menus] { ++menus; });
        const QPoint at = shown->visualRect(view.Model()->index(Row("a.jpg"), 0)).center();
        auto mouse = [&](QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons down, QPoint pos) {
            QMouseEvent event(type, pos, viewport->mapToGlobal(pos), button, down, Qt::NoModifier);
            QCoreApplication::sendEvent(viewport, &event);
        };
        auto menuAt = [&](QPoint pos) {
            QContextMenuEvent event(QContextMenuEvent::Mouse, pos, viewport->mapToGlobal(pos));
            QCoreApplication::sendEvent(viewport, &event);
        };
        auto dragWith = [&](Qt::MouseButton button) {
            mouse(QEvent::MouseButtonPress, button, button, at);
            if (button == Qt::RightButton) menuAt(at);  // as platforms that open it on the press send it
            for (int step = 1; step <= 3; ++step) mouse(QEvent::MouseMove, Qt::NoButton, button, at + QPoint(0, 15 * step));
            mouse(QEvent::MouseButtonRelease, button, Qt::NoButton, at + QPoint(0, 45));
            QCoreApplication::processEvents();
        };

        view.SetSelectedRows({Row("a.jpg"), Row("c.jpg")});
        dragWith(Qt::LeftButton);
        ASSERT_EQ(drags.requests.size(), 1u);
        EXPECT_EQ(drags.requests.back().button, 0);
        EXPECT_EQ(DraggedPaths(drags.requests.back()).size(), 2);  // pressing a selected row kept the others

        view.SetSelectedRows({Row("a.jpg"), Row("c.jpg")});
        dragWith(Qt::RightButton);
        ASSERT_EQ(drags.requests.size(), 2u);
        EXPECT_EQ(drags.requests.back().button, 1);
        EXPECT_EQ(DraggedPaths(drags.requests.back()).size(), 2);
        EXPECT_EQ(menus, 0);

        // A right click without a drag gets its menu once the button is up.
        mouse(QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, at);
        menuAt(at);
        EXPECT_EQ(menus, 0);
        mouse(QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, at);
        QCoreApplication::processEvents();
        EXPECT_EQ(menus, 1);

        // Without the option nothing drags.
        view.SetOptions({});
        view.SetSelectedRows({Row("a.jpg")});
        dragWith(Qt::LeftButton);
        EXPECT_EQ(drags.requests.size(), 2u);
        QObject::disconnect(counting);
    }
}

// Out of the trash: the trash's items, and after a move each goes back where it came from, or,
// when the drop took it elsewhere, only loses its record. A copy leaves the trash as it was.
TEST_F(ListDrag, ItemsMovedOutOfTheTrashAreRestored) {
    const QString root = kv::test::Sandbox::instance().makeFolder(QStringLiteral("drag-trash"));
    environment.set("XDG_DATA_HOME", root + QStringLiteral("/xdg-data"));
    kv::test::WriteFile(root + "/pics/a b.jpg", "first");
    kv::test::WriteFile(root + "/pics/ü.png", "second");
    kv::test::WriteFile(root + "/pics/kept.gif", "third");
    const auto trashed = kv::shellverbs::Trash::moveToTrash(
        QStringList{root + "/pics/a b.jpg", root + "/pics/ü.png", root + "/pics/kept.gif"});
    for (const auto& result : trashed) ASSERT_TRUE(result.ok()) << result.message.toStdString();

    ItemIdList bin;
    ASSERT_EQ(SHGetSpecialFolderLocation(0, CSIDL_BITBUCKET, bin), S_OK);
    ShellFolderPtr desktop, binFolder;
    SHGetDesktopFolder(desktop);
    ASSERT_EQ(desktop->BindToObject(bin, binFolder), S_OK);
    view.SetFolderandPIDL(binFolder, bin);
    ASSERT_EQ(Sorted(RowNames(view)), QStringList({"a b.jpg", "kept.gif", "ü.png"}));

    kv::RecordingMessageDialogService messages;
    kv::ScopedMessageDialogService useMessages(messages);
    view.SetSelectedRows({Row("kept.gif")});
    drags.effect = DROPEFFECT_COPY;
    view.BeginOLEDrag(false);
    EXPECT_TRUE(QFileInfo::exists(trashed[2].trashedPath));
    EXPECT_TRUE(QFileInfo::exists(trashed[2].infoPath));

    view.SetSelectedRows({Row("a b.jpg"), Row("ü.png")});
    drags.effect = DROPEFFECT_MOVE;
    // The drop moves the second file itself, as a drop into another folder does.
    drags.during = [&](DragRequest&) { ASSERT_TRUE(QFile::rename(trashed[1].trashedPath, root + "/dropped.png")); };
    view.BeginOLEDrag(false);
    ASSERT_EQ(drags.requests.size(), 2u);
    const DragRequest& request = drags.requests.back();
    EXPECT_EQ(DraggedPaths(request), QStringList({trashed[0].trashedPath, trashed[1].trashedPath}));
    const auto array = kv::shellverbs::DecodeIdListArray(
        request.data->data(QString::fromLatin1(kv::shellverbs::kShellIdListArrayFormat)));
    ASSERT_TRUE(array);
    EXPECT_EQ(array->parent, bin.bytes());

    EXPECT_EQ(ReadText(root + "/pics/a b.jpg"), "first");
    EXPECT_EQ(ReadText(root + "/dropped.png"), "second");
    EXPECT_FALSE(QFileInfo::exists(root + "/pics/ü.png"));
    for (int i : {0, 1}) {
        EXPECT_FALSE(QFileInfo::exists(trashed[i].trashedPath));
        EXPECT_FALSE(QFileInfo::exists(trashed[i].infoPath));
    }
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(RowNames(view), QStringList({"kept.gif"}));  // what left the trash left the list

    // A restore that would replace a newcomer says so and keeps the entry in the trash.
    drags.during = nullptr;
    kv::test::WriteFile(root + "/pics/kept.gif", "newcomer");
    view.SetSelectedRows({Row("kept.gif")});
    view.BeginOLEDrag(false);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown.front().text.contains(root + "/pics/kept.gif"));
    EXPECT_EQ(ReadText(trashed[2].trashedPath), "third");
    EXPECT_EQ(ReadText(root + "/pics/kept.gif"), "newcomer");
    EXPECT_EQ(RowNames(view), QStringList({"kept.gif"}));
}

}  // namespace
