/*
 * Tests listing many folders in one go with IterateFolders. It checks the order of progress
 * reports, which end with an empty string, and which files are kept. It also checks how each way
 * of stopping ends a listing, and that wizard criteria, flags and the bound folder are left in a
 * known state afterwards.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QRegularExpression>

#include "explorer/listview/explorer_list_model.h"
#include "explorer/listview/tests/list_view_fixture.h"
#include "platform/shell/tests/qstring_printer.h"
#include "tests/support/wait_until.h"

using namespace kv::explorer;
using namespace kv::explorer::test;

namespace {

// A list view whose progress calls are recorded; Wait serves the event loop until the listing's end.
struct Iteration {
    TGXExplorerListView view;
    QStringList progress;
    std::function<void(const QString&)> onProgress;

    Iteration() {
        view.OnIterationProgress = [this](QString folder) {
            progress << folder;
            if (onProgress) onProgress(folder);
        };
    }
    bool Wait() {
        // The end counts only once the listing has stopped running and the last progress report is
        // the empty string.
        return kv::test::WaitUntil([this] { return !view.IterationRunning() && progress.endsWith(QString()); });
    }
};

// Folders are passed with a trailing slash, and progress reports them exactly as given.
QString Slashed(const QString& dir) { return dir + QLatin1Char('/'); }

}  // namespace

TEST(FolderIteration, ListsEveryExistingFolderInOrderAndReportsEachThenTheEnd) {
    const QString one = MakeFolder("iter-one", {"a.jpg", "b.jpg"}, {"sub"});
    const QString three = MakeFolder("iter-three", {"c.jpg", ".hidden.jpg"});
    const QString missing = kv::test::Sandbox::instance().root() + "/iter-missing";
    Iteration it;
    it.view.SetWizardFilters({"WizardFilename=jpg"});
    // The empty entry is skipped without a report, but the missing folder is still reported. The
    // four entries therefore give three reports plus the end.
    const QStringList folders{Slashed(one), Slashed(missing), QString(), Slashed(three)};
    it.view.IterateFolders(folders);
    EXPECT_TRUE(it.view.Iterating());
    ASSERT_TRUE(it.Wait());
    EXPECT_EQ(it.progress, (QStringList{Slashed(one), Slashed(missing), Slashed(three), QString()}));
    // Files only, no hidden ones, each folder's in its own order, unsorted across folders.
    const QStringList names = RowNames(it.view);
    ASSERT_EQ(names.size(), 3);
    EXPECT_EQ(Sorted(names.mid(0, 2)), (QStringList{"a.jpg", "b.jpg"}));
    EXPECT_EQ(names[2], "c.jpg");
    EXPECT_EQ(it.view.GetItemPath(2), three + "/c.jpg");
    EXPECT_EQ(it.view.Model()->rowCount(), 3);
    // Afterwards: flags back, criteria gone, files only, bound to the last folder listed.
    EXPECT_FALSE(it.view.Iterating());
    EXPECT_TRUE(it.view.ClearBeforeFill());
    EXPECT_TRUE(it.view.WizardFilters().isEmpty());
    EXPECT_EQ(it.view.FolderTypes(), TGXFolderTypes(ftNonFolders));
    EXPECT_EQ(it.view.Directory(), three);
}

// With no folders at all, the old rows go away and only the end is reported.
TEST(FolderIteration, AnEmptyFolderListEmptiesTheListAndReportsOnlyTheEnd) {
    const QString dir = MakeFolder("iter-empty-list", {"x.jpg"});
    Iteration it;
    it.view.SetDirectory(dir);
    ASSERT_EQ(it.view.ItemList().Count(), 1);
    it.view.IterateFolders({});
    ASSERT_TRUE(it.Wait());
    EXPECT_EQ(it.progress, QStringList{QString()});
    EXPECT_EQ(it.view.ItemList().Count(), 0);
}

TEST(FolderIteration, AStopFromAProgressCallEndsAfterThatFolder) {
    QStringList folders;
    for (const char* name : {"iter-stop-1", "iter-stop-2", "iter-stop-3", "iter-stop-4"})
        folders << Slashed(MakeFolder(name, {QString::fromLatin1(name) + ".jpg"}));
    Iteration it;
    it.onProgress = [&](const QString& folder) {
        // Stopping without waiting from inside the third folder's progress report lets that folder
        // finish. No further folder is listed, and the end is still reported.
        if (folder == folders[2]) it.view.StopIteration(false);
    };
    it.view.IterateFolders(folders);
    ASSERT_TRUE(it.Wait());
    EXPECT_EQ(it.progress, (QStringList{folders[0], folders[1], folders[2], QString()}));
    EXPECT_EQ(RowNames(it.view), (QStringList{"iter-stop-1.jpg", "iter-stop-2.jpg", "iter-stop-3.jpg"}));
}

// Stop Scanning waits for the listing's end: the worker stops inside the folder at hand instead
// of listing the rest of it first, the end is still reported and the rows so far stay.
TEST(FolderIteration, AWaitingStopEndsInsideALargeFolder) {
    const QString large = MakeFolder("iter-large", {});
    // xargs touch creates 20000 empty .jpg files, enough that a stop partway through the folder
    // can be seen.
    ASSERT_EQ(QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"),
                                                        QStringLiteral("cd '%1' && seq 1 20000 | sed 's/$/.jpg/' | xargs touch").arg(large)}),
              0);
    const QString after = MakeFolder("iter-after-large", {"after.jpg"});
    Iteration it;
    it.view.IterateFolders({Slashed(large), Slashed(after)});
    // Waits until the worker has delivered some rows of the large folder before stopping.
    ASSERT_TRUE(kv::test::WaitUntil([&] { return it.view.ItemList().Count() > 0; }));
    it.view.StopIteration(true);
    EXPECT_FALSE(it.view.IterationRunning());
    EXPECT_EQ(it.progress, (QStringList{Slashed(large), QString()}));
    const int listed = it.view.ItemList().Count();
    EXPECT_GT(listed, 0);
    EXPECT_LT(listed, 20000) << "the folder at hand was listed to its end first";
    // The condition never holds, so this only serves the event loop for a while. Afterwards the
    // row count must be unchanged, meaning no late rows arrived.
    kv::test::WaitUntil([] { return false; }, 50);
    EXPECT_EQ(it.view.ItemList().Count(), listed);
}

TEST(FolderIteration, EveryWayOutResetsTheFlagsClearsTheCriteriaAndReportsTheEndOnce) {
    const QString dir = MakeFolder("iter-way-out", {"a.jpg"});
    enum class Exit { StopAtOnceWaiting, StopWithoutWaitThenWait, RebindDirectory, Destroy };
    // Four exits are tried on a listing of 200 copies of one folder. Every exit but destroying the
    // view must reset the flags, clear the criteria and report the end exactly once.
    for (Exit exit : {Exit::StopAtOnceWaiting, Exit::StopWithoutWaitThenWait, Exit::RebindDirectory, Exit::Destroy}) {
        SCOPED_TRACE(int(exit));
        QStringList progress;
        auto view = std::make_unique<TGXExplorerListView>();
        view->OnIterationProgress = [&](QString folder) { progress << folder; };
        bool destroying = false;
        int signalsWhileDestroyed = 0;
        // Adding the bool counts only signals sent after destroying was set.
        QObject::connect(view.get(), &TGXExplorerListView::totalSizeChange, [&] { signalsWhileDestroyed += destroying; });
        QObject::connect(view.get(), &TGXExplorerListView::folderChanged, [&] { signalsWhileDestroyed += destroying; });
        view->SetWizardFilters({"WizardFileSize>=1"});
        view->IterateFolders(QStringList(200, Slashed(dir)));
        switch (exit) {
        case Exit::StopAtOnceWaiting:
            view->StopIteration(true);
            break;
        case Exit::StopWithoutWaitThenWait:
            view->StopIteration(false);
            ASSERT_TRUE(kv::test::WaitUntil([&] { return !view->IterationRunning(); }));
            break;
        case Exit::RebindDirectory:
            view->SetDirectory(dir);
            break;
        case Exit::Destroy:
            destroying = true;
            view.reset();
            // The owner may be half gone: nobody is called and no signal goes out.
            EXPECT_FALSE(progress.contains(QString()));
            EXPECT_EQ(signalsWhileDestroyed, 0);
            // The view is gone, so none of the checks below apply.
            continue;
        }
        EXPECT_FALSE(view->IterationRunning());
        EXPECT_TRUE(view->ClearBeforeFill());
        EXPECT_TRUE(view->WizardFilters().isEmpty());
        EXPECT_EQ(progress.count(QString()), 1);
        EXPECT_EQ(progress.last(), QString());
        kv::test::WaitUntil([] { return false; }, 50);  // a late end of the stopped listing changes nothing
        EXPECT_EQ(progress.count(QString()), 1);
    }
}

TEST(FolderIteration, CriteriaSetDuringAListingOutliveItsEnd) {
    const QString dir = MakeFolder("iter-new-criteria", {"a.jpg", "b.png"});
    Iteration it;
    it.view.SetWizardFilters({"WizardFilename=a"});
    it.view.IterateFolders(QStringList(100, Slashed(dir)));
    // The end of the stopped listing must not clear the criteria set after it.
    it.view.SetWizardFilters({"WizardFilename=b"});  // stops the listing first
    EXPECT_FALSE(it.view.IterationRunning());
    kv::test::WaitUntil([] { return false; }, 50);
    EXPECT_EQ(it.view.WizardFilters(), QStringList{"WizardFilename=b"});
    // The next listing works under the new criteria.
    it.progress.clear();
    it.view.IterateFolders({Slashed(dir)});
    ASSERT_TRUE(it.Wait());
    EXPECT_EQ(RowNames(it.view), QStringList{"b.png"});
}

// After the listing, the view is bound only to the last folder, two. RefreshView drops two.jpg,
// appends new.jpg there and leaves one.jpg from the other folder alone.
TEST(FolderIteration, ARefreshAfterwardsReconcilesOnlyTheBoundFolder) {
    const QString one = MakeFolder("iter-refresh-1", {"one.jpg"});
    const QString two = MakeFolder("iter-refresh-2", {"two.jpg"});
    Iteration it;
    it.view.IterateFolders({Slashed(one), Slashed(two)});
    ASSERT_TRUE(it.Wait());
    WriteFile(two + "/new.jpg");
    QFile::remove(two + "/two.jpg");
    it.view.RefreshView();
    EXPECT_EQ(RowNames(it.view), (QStringList{"one.jpg", "new.jpg"}));
}

TEST(FolderIteration, CriteriaAndSizesHoldBeyondFourGigabytesInAListing) {
    const QString dir = MakeFolder("iter-sparse", {"small.jpg"});
    // 3 << 30 is 3221225472 bytes, more than a signed 32-bit int holds, and equals 3145728 KB.
    // small.jpg fails the size criterion, while big.jpg passes it.
    WriteFile(dir + "/big.jpg", 3LL << 30);  // sparse: no disk space taken
    Iteration it;
    it.view.SetWizardFilters({"WizardFileSize>=3145728"});
    it.view.IterateFolders({Slashed(dir)});
    ASSERT_TRUE(it.Wait());
    ASSERT_EQ(RowNames(it.view), QStringList{"big.jpg"});
    EXPECT_EQ(it.view.ItemList().Items(0)->SizeKB, 3145728);
    it.view.FetchDetails(*it.view.ItemList().Items(0));
    // Stripping everything except digits, K, B and the bar removes separators and spaces, so a
    // text such as 3,145,728 KB reads as 3145728KB.
    EXPECT_TRUE(it.view.ItemList().Items(0)->Details.join("|").remove(QRegularExpression("[^0-9KB|]")).contains("3145728KB"))
        << it.view.ItemList().Items(0)->Details.join("|").toStdString();
}

TEST(FolderIteration, ChangeReportsWaitWhileAListingRuns) {
    const QString one = MakeFolder("iter-quiet-1", {"one.jpg"});
    const QString two = MakeFolder("iter-quiet-2", {"two.jpg"});
    TGXExplorerListView view;
    view.BeginMultiFolderListing();
    view.SetDirectory(one);
    view.SetDirectory(two);
    WriteFile(two + "/new.jpg");
    kv::shell::ItemIdList created;
    ASSERT_TRUE(kv::shell::GetPIDLFromPath(0, two + "/new.jpg", created));
    // Neither the folder's watcher nor the shell may refresh the list half way through.
    view.WatchedFolderChanged(nullptr, kv::shell::fcFileName, two);
    view.FileChange({kv::shell::feCreate}, created, {});
    view.FileChange({kv::shell::feUpdateDir}, view.FolderPIDL(), {});
    EXPECT_EQ(view.ChangeRefreshCount(), 0);
    EXPECT_EQ(RowNames(view), (QStringList{"one.jpg", "two.jpg"}));
    view.EndMultiFolderListing();
}
