#include <gtest/gtest.h>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QProcess>

#include <fcntl.h>
#include <unistd.h>

#include "explorer/listview/explorer_list_view.h"
#include "explorer/listview/tests/list_view_fixture.h"
#include "explorer/listview/thumbnail_source.h"
#include "platform/shell/native_path.h"
#include "platform/shell/shell_change_notify.h"
#include "platform/shellverbs/file_names.h"
#include "tests/support/wait_until.h"

namespace kv::explorer {
namespace {

using namespace kv::explorer::test;
using kv::shell::ItemIdList;
using kv::test::WaitUntil;

void RunShell(const QString& folder, const QString& script) {
    ASSERT_EQ(QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("cd '%1' && %2").arg(folder, script)}), 0)
        << script.toStdString();
}

bool Lists(TGXExplorerListView& view, const QString& name) { return RowNames(view).contains(name); }

// Lets queued reports arrive, with nothing expected to happen.
void Settle(int ms) {
    WaitUntil([] { return false; }, ms);
}

TEST(ListChangeNotify, FollowsChangesByAnotherProcessInItsWatchedFolder) {
    const QString dir = MakeFolder("notify-follow", {QStringLiteral("old.jpg")});
    TGXExplorerListView view;
    view.SetDirectory(dir);
    ASSERT_EQ(view.WatchCount(), 1);
    EXPECT_TRUE(view.WatchStatusText().isEmpty());

    RunShell(dir, QStringLiteral("touch new.jpg"));
    ASSERT_TRUE(WaitUntil([&] { return Lists(view, QStringLiteral("new.jpg")); }, 5000));
    EXPECT_EQ(RowNames(view).last(), QStringLiteral("new.jpg"));  // a new last row

    RunShell(dir, QStringLiteral("mv new.jpg moved.jpg"));
    ASSERT_TRUE(WaitUntil([&] { return Lists(view, QStringLiteral("moved.jpg")) && !Lists(view, QStringLiteral("new.jpg")); }, 5000));

    // A change of contents reads the details again and adds or removes no row.
    const int rows = view.ItemList().Count();
    view.ItemList().Items(0)->Pending &= ~TGXItemData::kPendingDetails;
    RunShell(dir, QStringLiteral("printf 1234 >> old.jpg"));
    ASSERT_TRUE(WaitUntil([&] { return view.ItemList().Items(0)->Pending & TGXItemData::kPendingDetails; }, 5000));
    EXPECT_EQ(view.ItemList().Count(), rows);

    RunShell(dir, QStringLiteral("rm moved.jpg"));
    ASSERT_TRUE(WaitUntil([&] { return !Lists(view, QStringLiteral("moved.jpg")); }, 5000));
    // Our own rename reaches the list once, by the watcher: the shell's event for it is left alone.
    ASSERT_TRUE(shellverbs::RenameFile(dir + QStringLiteral("/old.jpg"), QStringLiteral("kept.jpg")).ok());
    ASSERT_TRUE(WaitUntil([&] { return Lists(view, QStringLiteral("kept.jpg")); }, 5000));
    Settle(400);
    EXPECT_EQ(RowNames(view), QStringList{QStringLiteral("kept.jpg")});

    // The watched folder deleted by another program: the list empties and forgets it.
    RunShell(dir, QStringLiteral("rm -rf '%1'").arg(dir));
    ASSERT_TRUE(WaitUntil([&] { return !view.Folder(); }, 5000));
    EXPECT_EQ(view.ItemList().Count(), 0);
    EXPECT_EQ(view.WatchCount(), 0);
}

// Counts the cells made for each file, and the files whose kept picture was dropped.
class CountingSource : public ThumbnailSource {
public:
    QImage renderCell(const ItemIdList&, const QString& path, QSize cell, std::stop_token) override {
        {
            QMutexLocker lock(&m_mutex);
            ++m_renders[QFileInfo(path).fileName()];
        }
        QImage image(cell, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        return image;
    }
    void forgetCell(const QString& path) override { forgotten << QFileInfo(path).fileName(); }
    int rendersOf(const QString& name) {
        QMutexLocker lock(&m_mutex);
        return m_renders.value(name);
    }
    QStringList forgotten;  // main thread only

private:
    QMutex m_mutex;
    QHash<QString, int> m_renders;
};

TEST(ListChangeNotify, APictureRewrittenByAnotherProgramGetsItsThumbnailMadeAgain) {
    const QString dir = MakeFolder("notify-rewrite", {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    auto source = std::make_shared<CountingSource>();
    TGXExplorerListView view;
    view.SetThumbnailSource(source);
    view.SetViewStyleEx(gvsThumb);
    view.SetDirectory(dir);
    view.resize(600, 400);
    view.show();
    ASSERT_TRUE(WaitUntil([&] { return source->rendersOf("a.jpg") == 1 && source->rendersOf("b.jpg") == 1; }, 5000));

    // Rewritten in place: only its size and date change.
    RunShell(dir, QStringLiteral("printf 1234 >> a.jpg"));
    ASSERT_TRUE(WaitUntil([&] { return source->rendersOf("a.jpg") == 2; }, 5000));
    // Written aside and renamed over it: a change of names, the row stays.
    RunShell(dir, QStringLiteral("printf 123456 > t.tmp && mv t.tmp a.jpg"));
    ASSERT_TRUE(WaitUntil([&] { return source->rendersOf("a.jpg") == 3; }, 5000));
    Settle(400);
    EXPECT_EQ(source->rendersOf("a.jpg"), 3);
    EXPECT_EQ(source->rendersOf("b.jpg"), 1) << "an unchanged file keeps its thumbnail";
    EXPECT_EQ(source->forgotten, QStringList({QStringLiteral("a.jpg"), QStringLiteral("a.jpg")}));
}

TEST(ListChangeNotify, TenThousandFilesAtOnceSettleInOneMergedRefresh) {
    const QString dir = MakeFolder("notify-burst", {});
    TGXExplorerListView view;
    view.SetDirectory(dir);
    RunShell(dir, QStringLiteral("i=0; while [ $i -lt 10000 ]; do : > f$i.jpg; i=$((i+1)); done"));
    ASSERT_TRUE(WaitUntil([&] { return view.ItemList().Count() == 10000; }, 60000));
    Settle(600);
    // One re-listing, and at most one more for changes that came while the first was read.
    EXPECT_LE(view.ChangeRefreshCount(), 2);
    EXPECT_EQ(view.ItemList().Count(), 10000);
}

TEST(ListChangeNotify, AReportUnderAModalDialogIsAppliedWhenItCloses) {
    const QString dir = MakeFolder("notify-modal", {});
    TGXExplorerListView view;
    view.show();
    view.SetDirectory(dir);
    QDialog dialog;
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    ASSERT_TRUE(WaitUntil([&] { return QApplication::activeModalWidget() == &dialog; }));

    RunShell(dir, QStringLiteral("touch later.jpg"));
    Settle(1200);
    EXPECT_FALSE(Lists(view, QStringLiteral("later.jpg")));
    dialog.close();
    EXPECT_TRUE(WaitUntil([&] { return Lists(view, QStringLiteral("later.jpg")); }, 5000));
}

TEST(ListChangeNotify, AnUnwatchedFolderFollowsTheShellsEventsThroughTheListsRules) {
    const QString dir = MakeFolder("notify-unwatched", {QStringLiteral("first.jpg")});
    TGXExplorerListView view;
    QStringList statuses;
    QObject::connect(&view, &TGXExplorerListView::watchStatusChanged, [&](const QString& text) { statuses << text; });
    view.SetFilters({QStringLiteral("*.jpg")});
    shell::SetWatchLimitReachedForTests(true);
    view.SetDirectory(dir);
    shell::SetWatchLimitReachedForTests(false);
    // A watch that did not start does not count, so the shell's events drive the list.
    ASSERT_EQ(view.WatchCount(), 0);
    ASSERT_EQ(statuses.size(), 1);
    EXPECT_TRUE(view.WatchStatusText().contains(QStringLiteral("not being watched")));

    for (const char* name : {"masked.txt", ".hidden.jpg", "shown.jpg"}) {
        const QString path = dir + QLatin1Char('/') + QString::fromUtf8(name);
        WriteFile(path);
        shell::SHChangeNotifyPath(shell::SHCNE_CREATE, path);
    }
    QDir(dir).mkdir(QStringLiteral("sub"));
    shell::SHChangeNotifyPath(shell::SHCNE_MKDIR, dir + QStringLiteral("/sub"));
    ASSERT_TRUE(WaitUntil([&] { return Lists(view, QStringLiteral("shown.jpg")); }));
    ASSERT_TRUE(WaitUntil([&] { return Lists(view, QStringLiteral("sub")); }));
    EXPECT_FALSE(Lists(view, QStringLiteral("masked.txt")));
    EXPECT_FALSE(Lists(view, QStringLiteral(".hidden.jpg")));

    // A rename keeps the row's place; a deletion removes it.
    const int row = RowNames(view).indexOf(QStringLiteral("first.jpg"));
    ASSERT_TRUE(shellverbs::RenameFile(dir + QStringLiteral("/first.jpg"), QStringLiteral("renamed.jpg")).ok());
    ASSERT_TRUE(WaitUntil([&] { return Lists(view, QStringLiteral("renamed.jpg")); }));
    EXPECT_EQ(RowNames(view).indexOf(QStringLiteral("renamed.jpg")), row);
    QFile::remove(dir + QStringLiteral("/shown.jpg"));
    shell::SHChangeNotifyPath(shell::SHCNE_DELETE, dir + QStringLiteral("/shown.jpg"));
    ASSERT_TRUE(WaitUntil([&] { return !Lists(view, QStringLiteral("shown.jpg")); }));
    EXPECT_EQ(view.ItemList().Count(), 2);
}

TEST(ListChangeNotify, AFileWhoseNameIsNotUtf8KeepsItsSizeWhenAddedByAnEvent) {
    const QString dir = MakeFolder("notify-raw-name", {});
    TGXExplorerListView view;
    shell::SetWatchLimitReachedForTests(true);
    view.SetDirectory(dir);
    shell::SetWatchLimitReachedForTests(false);
    ASSERT_EQ(view.WatchCount(), 0);
    // "caf\xe9.jpg": a Latin-1 name from an old disk.
    const QString path = dir + QLatin1Char('/') + shell::PathFromBytes("caf\xe9.jpg");
    const int fd = ::open(shell::PathToBytes(path).constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, 3 * 1024), 0);
    ::close(fd);
    shell::SHChangeNotifyPath(shell::SHCNE_CREATE, path);
    ASSERT_TRUE(WaitUntil([&] { return view.ItemList().Count() == 1; }));
    EXPECT_EQ(view.ItemList().Items(0)->SizeKB, 3);
    EXPECT_EQ(view.ItemList().Items(0)->EntryPath(), path);
    ::unlink(shell::PathToBytes(path).constData());  // the sandbox's own removal cannot name it
}

// Under a size criterion a listed file whose size changes is judged again as a new file would
// be: one that shrinks below the bound leaves, one that grows past it joins; with the criteria of
// one folder and with those a multi-folder listing left on its last folder.
TEST(ListChangeNotify, UnderASizeCriterionAFileWhoseSizeChangesIsJudgedAgain) {
    for (const bool listing : {false, true}) {
        SCOPED_TRACE(listing ? "after a multi-folder listing" : "one folder");
        const QString dir = MakeFolder(listing ? "notify-size-listing" : "notify-size-folder", {});
        RunShell(dir, QStringLiteral("truncate -s 3K big.jpg && truncate -s 1K small.jpg"));
        TGXExplorerListView view;
        view.SetWizardFilters({QStringLiteral("WizardFileSize>=2")});
        if (listing) {
            view.IterateFolders({dir + QLatin1Char('/')});
            ASSERT_TRUE(WaitUntil([&] { return !view.IterationRunning() && !view.Iterating(); }));
        } else {
            view.SetDirectory(dir);
        }
        ASSERT_EQ(RowNames(view), QStringList{QStringLiteral("big.jpg")});
        ASSERT_EQ(view.WatchCount(), 1);

        RunShell(dir, QStringLiteral("truncate -s 1K big.jpg && truncate -s 4K small.jpg"));
        EXPECT_TRUE(WaitUntil([&] { return RowNames(view) == QStringList{QStringLiteral("small.jpg")}; }, 5000))
            << RowNames(view).join(QStringLiteral(", ")).toStdString();
    }
}

}  // namespace
}  // namespace kv::explorer
