#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QDir>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include "explorer/listview/explorer_list_model.h"
#include "explorer/listview/tests/list_view_fixture.h"
#include "platform/shell/shell_common.h"
#include "platform/shell/shell_namespace.h"
#include "platform/shell/tests/qstring_printer.h"
#include "platform/shelldrop/drop_menu.h"
#include "platform/shellverbs/id_list_array.h"
#include "platform/shellverbs/menu_runner.h"
#include "platform/win/message_dialog.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/test_files.h"

using namespace kv::explorer;
using namespace kv::explorer::test;

namespace {

QByteArray ReadText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Files as another program drags them: a uri-list and nothing else.
std::unique_ptr<QMimeData> ForeignFiles(const QStringList& paths) {
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString& path : paths) urls.append(QUrl::fromLocalFile(path));
    data->setUrls(urls);
    return data;
}

// Synthetic drags over the list (real drags do not run offscreen), with the dialogs answered and
// the drop menu scripted.
class ListDrops : public ::testing::Test {
protected:
    void SetUp() override {
        root = kv::test::Sandbox::instance().makeTestFolder();
        environment.set("XDG_DATA_HOME", root + QStringLiteral("/xdg-data"));
        bound = root + QStringLiteral("/bound");
        QDir().mkpath(bound + QStringLiteral("/docs"));
        kv::test::WriteFile(bound + QStringLiteral("/notes.txt"), "notes");
        kv::test::WriteFile(root + QStringLiteral("/outside/a.jpg"), "a");
        view.SetViewStyleEx(gvsReport);
        view.resize(400, 300);
        view.show();
        view.SetDirectory(bound);
    }

    QPoint rowPoint(const QString& name) {
        const int row = int(RowNames(view).indexOf(name));
        EXPECT_GE(row, 0) << name.toStdString();
        return view.CurrentView()->visualRect(view.Model()->index(row, 0)).center();
    }
    QPoint emptySpace() const { return QPoint(50, view.CurrentView()->viewport()->height() - 30); }
    QString highlighted() const {
        const TGXItemData* entry = view.ItemList().DropTarget();
        return entry ? entry->DisplayName : QString();
    }
    QWidget* viewport() const { return view.CurrentView()->viewport(); }

    // Enter at `from`, move to `to`; whether the move was accepted and with which action.
    Qt::DropAction dragTo(const QMimeData& data, QPoint from, QPoint to, Qt::DropActions allowed,
                          Qt::MouseButtons buttons = Qt::LeftButton, Qt::KeyboardModifiers keys = Qt::NoModifier) {
        QDragEnterEvent enter(from, allowed, &data, buttons, keys);
        QApplication::sendEvent(viewport(), &enter);
        EXPECT_TRUE(enter.isAccepted());  // always entered: another row may take the drop
        QDragMoveEvent move(to, allowed, &data, buttons, keys);
        QApplication::sendEvent(viewport(), &move);
        return move.isAccepted() ? move.dropAction() : Qt::IgnoreAction;
    }
    // The drop carries no button any more, as a real one does.
    Qt::DropAction drop(const QMimeData& data, QPoint at, Qt::DropActions allowed, Qt::KeyboardModifiers keys = Qt::NoModifier) {
        QDropEvent event(at, allowed, &data, Qt::NoButton, keys);
        QApplication::sendEvent(viewport(), &event);
        return event.isAccepted() ? event.dropAction() : Qt::IgnoreAction;
    }

    QString root, bound;
    kv::test::ScopedEnvironment environment;
    kv::RecordingMessageDialogService messages;
    kv::ScopedMessageDialogService scopedMessages{messages};
    kv::shellverbs::ScriptedMenuRunner menu;
    kv::shellverbs::ScopedMenuRunner scopedMenu{menu};
    TGXExplorerListView view;
};

TEST_F(ListDrops, AFolderRowIsHighlightedWhileItTakesTheDropAndNoLongerAfterIt) {
    const auto data = ForeignFiles({root + "/outside/a.jpg"});
    // A text file is no drop target: nothing highlighted, the drop refused there.
    EXPECT_EQ(dragTo(*data, emptySpace(), rowPoint("notes.txt"), Qt::CopyAction | Qt::MoveAction), Qt::IgnoreAction);
    EXPECT_EQ(highlighted(), QString());

    EXPECT_EQ(dragTo(*data, emptySpace(), rowPoint("docs"), Qt::CopyAction | Qt::MoveAction), Qt::MoveAction);
    EXPECT_EQ(highlighted(), QStringLiteral("docs"));
    EXPECT_EQ(drop(*data, rowPoint("docs"), Qt::CopyAction | Qt::MoveAction), Qt::MoveAction);
    EXPECT_EQ(highlighted(), QString());
    EXPECT_EQ(ReadText(bound + "/docs/a.jpg"), "a");
    EXPECT_FALSE(QFileInfo::exists(root + "/outside/a.jpg"));

    // Leaving takes the highlight away too.
    kv::test::WriteFile(root + "/outside/b.jpg", "b");
    const auto other = ForeignFiles({root + "/outside/b.jpg"});
    dragTo(*other, emptySpace(), rowPoint("docs"), Qt::CopyAction);
    EXPECT_EQ(highlighted(), QStringLiteral("docs"));
    QDragLeaveEvent leave;
    QApplication::sendEvent(viewport(), &leave);
    EXPECT_EQ(highlighted(), QString());
}

TEST_F(ListDrops, ForeignFilesOnEmptySpaceGoIntoTheBoundFolderWithTheSourcesEffectsUnwidened) {
    const auto data = ForeignFiles({root + "/outside/a.jpg"});
    // The source allows a copy only: Shift asks for a move it does not allow.
    EXPECT_EQ(dragTo(*data, emptySpace(), emptySpace(), Qt::CopyAction, Qt::LeftButton, Qt::ShiftModifier), Qt::IgnoreAction);
    EXPECT_EQ(drop(*data, emptySpace(), Qt::CopyAction, Qt::ShiftModifier), Qt::IgnoreAction);
    EXPECT_EQ(Entries(bound), (QStringList{"docs", "notes.txt"}));

    // Without keys the copy it allows, although a move is the default on one volume.
    EXPECT_EQ(dragTo(*data, emptySpace(), emptySpace(), Qt::CopyAction), Qt::CopyAction);
    EXPECT_EQ(highlighted(), QString());  // empty space highlights no row
    EXPECT_EQ(drop(*data, emptySpace(), Qt::CopyAction), Qt::CopyAction);
    EXPECT_EQ(ReadText(bound + "/a.jpg"), "a");
    EXPECT_EQ(ReadText(root + "/outside/a.jpg"), "a");
}

TEST_F(ListDrops, TheDraggedItemsOwnEffectsNarrowWhatTheSourceOffers) {
    // A mount point allows copy and link but no move, whatever the drag offers.
    kv::shell::SetMountPointsOverride({QStringLiteral("/"), root + "/outside"});
    kv::shell::ItemIdList computer;
    ASSERT_EQ(kv::shell::SHGetSpecialFolderLocation(0, kv::shell::CSIDL_DRIVES, computer), S_OK);
    kv::shellverbs::IdListArray array;
    array.parent = computer.bytes();
    array.children.append(kv::shell::ItemIdList::fromItem(kv::shell::kKindVolume, root + "/outside").bytes());
    auto data = ForeignFiles({root + "/outside"});
    data->setData(QString::fromLatin1(kv::shellverbs::kShellIdListArrayFormat), kv::shellverbs::EncodeIdListArray(array));
    const Qt::DropActions all = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;

    EXPECT_EQ(dragTo(*data, emptySpace(), rowPoint("docs"), all, Qt::LeftButton, Qt::ShiftModifier), Qt::IgnoreAction);
    EXPECT_EQ(drop(*data, rowPoint("docs"), all, Qt::ShiftModifier), Qt::IgnoreAction);
    EXPECT_EQ(dragTo(*data, emptySpace(), rowPoint("docs"), all), Qt::CopyAction);
    EXPECT_EQ(drop(*data, rowPoint("docs"), all), Qt::CopyAction);
    EXPECT_EQ(ReadText(bound + "/docs/outside/a.jpg"), "a");
    EXPECT_EQ(ReadText(root + "/outside/a.jpg"), "a");
    kv::shell::SetMountPointsOverride({});
}

TEST_F(ListDrops, ARightButtonDropShowsTheMenuAndAFileOnItsOwnFolderStaysAlone) {
    const auto own = ForeignFiles({bound + "/notes.txt"});
    const Qt::DropActions all = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    // Moving a file into the folder that holds it is no drop at all.
    EXPECT_EQ(dragTo(*own, rowPoint("notes.txt"), emptySpace(), all), Qt::IgnoreAction);
    EXPECT_EQ(drop(*own, emptySpace(), all), Qt::IgnoreAction);
    EXPECT_EQ(Entries(bound), (QStringList{"docs", "notes.txt"}));
    EXPECT_EQ(menu.runs, 0);

    // After a right-button drag the drop asks (the button is added back); only copy and link
    // can be made here.
    menu.choose = QString::fromLatin1(kv::shelldrop::kCopyHereVerb);
    EXPECT_EQ(dragTo(*own, rowPoint("notes.txt"), emptySpace(), all, Qt::RightButton), Qt::CopyAction);
    EXPECT_EQ(drop(*own, emptySpace(), all), Qt::CopyAction);
    ASSERT_EQ(menu.runs, 1);
    EXPECT_FALSE(menu.lastMenu.findByVerb(QString::fromLatin1(kv::shelldrop::kMoveHereVerb))->enabled);
    EXPECT_TRUE(menu.lastMenu.findByVerb(QString::fromLatin1(kv::shelldrop::kLinkHereVerb))->enabled);
    EXPECT_EQ(Entries(bound), (QStringList{"docs", "notes - Copy.txt", "notes.txt"}));
    EXPECT_EQ(ReadText(bound + "/notes.txt"), "notes");

    menu.choose = QString::fromLatin1(kv::shelldrop::kCancelDropVerb);
    dragTo(*own, rowPoint("notes.txt"), rowPoint("docs"), all, Qt::RightButton);
    EXPECT_EQ(drop(*own, rowPoint("docs"), all), Qt::IgnoreAction);
    EXPECT_EQ(Entries(bound + "/docs"), QStringList{});
    EXPECT_TRUE(messages.shown.empty());
}

}  // namespace
