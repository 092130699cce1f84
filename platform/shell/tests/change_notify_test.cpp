/*
 * Tests of change notification. They cover decoding of event flag words, the queued and merging
 * TGXFileNotifier fed by SHChangeNotify or Receive, ID lists of items already deleted, mount
 * polling that announces volumes, and the per-folder watcher driven by real shell commands in
 * sandbox folders. Deliveries are recorded into vectors and awaited with WaitUntil, because most
 * of them arrive through queued calls. Tests that change process-wide state (the mount-point
 * override, the watch-limit flag) set it back before they end.
 */
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>

#include "platform/shell/file_notifier.h"
#include "platform/shell/thread_file_notifier.h"
#include "platform/win/background_job.h"
#include "platform/shell/mount_table_watcher.h"
#include "platform/shell/shell_namespace.h"
#include "platform/shell/shell_change_notify.h"
#include "platform/shell/shell_common.h"
#include "platform/shell/tests/qstring_printer.h"
#include "tests/support/sandbox.h"
#include "tests/support/test_files.h"
#include "tests/support/wait_until.h"

namespace kv::shell {
namespace {

// An empty list gives the desktop itself. Every item is made a folder even where the name looks
// like a file, so expected lists match only if they are built the same way.
ItemIdList Pidl(std::initializer_list<const char*> names) {
    ItemIdList pidl = ItemIdList::desktop();
    for (const char* name : names) pidl = pidl + ItemIdList::fromItem(kKindFolder, QString::fromUtf8(name));
    return pidl;
}

struct Delivered {
    TGXFileEvents events;
    ItemIdList pidl1, pidl2;
};

TEST(FileEvents, FromFlagsNeedsEveryBitOfAKind) {
    struct Case {
        ULONG word;
        TGXFileEvents expected;
    } cases[] = {
        {0x2, {feCreate}},
        {0x80000002u, {feCreate, feInterrupt}},
        {0x20000, {feRenameFolder}},
        // A composite kind needs all of its bits.
        {0x2381F, {feRenameItem, feCreate, feDelete, feMkDir, feRmDir, feAttributes, feUpdateDir, feUpdateItem,
                   feRenameFolder, feDiskEvents}},
        {0x1F, {feRenameItem, feCreate, feDelete, feMkDir, feRmDir}},
        {0, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(EventsFromFlags(c.word).bits(), c.expected.bits()) << std::hex << c.word;
    // 0x7FFFFFFF lacks the top bit, so every kind is present except the interrupt.
    EXPECT_TRUE(EventsFromFlags(0x7FFFFFFF).contains(feAllEvents));
    EXPECT_FALSE(EventsFromFlags(0x7FFFFFFF).contains(feInterrupt));

    // A set is concatenable only when it is non-empty and all its kinds can be merged; attributes
    // and media events cannot be.
    EXPECT_FALSE(IsConcatenable({}));
    EXPECT_TRUE(IsConcatenable({feCreate, feUpdateDir}));
    EXPECT_FALSE(IsConcatenable({feCreate, feAttributes}));
    EXPECT_FALSE(IsConcatenable({feMediaInserted}));
}

TEST(FileNotifier, DeliversOneEventPerQueuedCallInArrivalOrderAndNeverInsideTheReport) {
    TGXFileNotifier notifier;
    std::vector<Delivered> got;
    notifier.OnFileChange = [&](TGXFileEvents e, const ItemIdList& a, const ItemIdList& b) { got.push_back({e, a, b}); };
    SHChangeNotify(SHCNE_CREATE, Pidl({"a", "x"}));
    SHChangeNotify(SHCNE_RENAMEITEM, Pidl({"b", "y"}), Pidl({"b", "z"}));
    // SHChangeNotify only queues, so nothing has arrived right after the calls.
    EXPECT_TRUE(got.empty());
    ASSERT_TRUE(kv::test::WaitUntil([&] { return got.size() == 2; }));
    EXPECT_TRUE(got[0].events == TGXFileEvents{feCreate});
    EXPECT_EQ(got[1].pidl2, Pidl({"b", "z"}));
    EXPECT_EQ(notifier.BufferedCount(), 0);

    // A picture update is handed on at once; an inactive notifier hears nothing.
    notifier.Receive(SHCNE_UPDATEIMAGE, {}, {});
    // No wait is needed here: the picture update arrived during Receive itself.
    EXPECT_EQ(got.size(), 3u);
    notifier.SetActive(false);
    SHChangeNotify(SHCNE_DELETE, Pidl({"a", "x"}));
    // Two passes let any queued delivery run before the count is checked.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(got.size(), 3u);
}

TEST(FileNotifier, MergesItemEventsOfOneFolderIntoOneFolderUpdate) {
    TGXFileNotifier notifier;
    // While inactive, the notifier hears no SHChangeNotify broadcasts, so only the Receive calls
    // below reach it.
    notifier.SetActive(false);
    notifier.SetConcatenateEvents(true);
    std::vector<Delivered> got;
    notifier.OnFileChange = [&](TGXFileEvents e, const ItemIdList& a, const ItemIdList& b) { got.push_back({e, a, b}); };
    notifier.Receive(SHCNE_MKDIR, Pidl({"p", "one"}), {});
    notifier.Receive(SHCNE_MEDIAINSERTED, Pidl({"p", "cd"}), {});  // never merged
    notifier.Receive(SHCNE_MKDIR, Pidl({"p", "two"}), {});
    notifier.Receive(SHCNE_CREATE, Pidl({"q", "lone"}), {});
    notifier.Receive(SHCNE_UPDATEDIR, Pidl({"q", "lone"}), {});  // its own folder: another folder
    notifier.Receive(SHCNE_DELETE, Pidl({"p", "three"}), {});
    // The events of "p" arrive as one folder update in the place of the first one. The media event
    // and the two "q" events come as they are.
    ASSERT_TRUE(kv::test::WaitUntil([&] { return got.size() == 4 && notifier.BufferedCount() == 0; }));
    // Each Receive queued its own call; the calls whose events were merged away find an empty
    // buffer.
    QCoreApplication::processEvents();  // the surplus queued calls find nothing
    ASSERT_EQ(got.size(), 4u);
    EXPECT_TRUE(got[0].events == TGXFileEvents{feUpdateDir});
    EXPECT_EQ(got[0].pidl1, Pidl({"p"}));
    EXPECT_TRUE(got[1].events == TGXFileEvents{feMediaInserted});
    EXPECT_TRUE(got[2].events == TGXFileEvents{feCreate});  // alone in its folder: as it came
    EXPECT_EQ(got[2].pidl1, Pidl({"q", "lone"}));
    EXPECT_TRUE(got[3].events == TGXFileEvents{feUpdateDir});
    EXPECT_EQ(got[3].pidl1, Pidl({"q", "lone"}));
}

TEST(FileNotifier, AnEventUnderDeliveryIsOutOfTheBuffer) {
    TGXFileNotifier notifier;
    notifier.SetActive(false);
    notifier.SetConcatenateEvents(true);
    std::vector<Delivered> got;
    notifier.OnFileChange = [&](TGXFileEvents e, const ItemIdList& a, const ItemIdList& b) {
        got.push_back({e, a, b});
        if (got.size() == 1) {
            // The owner lists its folder again and takes further events meanwhile.
            EXPECT_EQ(notifier.BufferedCount(), 0);
            notifier.Receive(SHCNE_CREATE, Pidl({"p", "b"}), {});
            QCoreApplication::processEvents();
        }
    };
    notifier.Receive(SHCNE_CREATE, Pidl({"p", "a"}), {});
    ASSERT_TRUE(kv::test::WaitUntil([&] { return got.size() == 2; }));
    QCoreApplication::processEvents();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].pidl1, Pidl({"p", "a"}));
    EXPECT_EQ(got[1].pidl1, Pidl({"p", "b"}));
}

TEST(ShellChangeNotify, NamesADeletedItemAsItWasWhileItExisted) {
    const QString folder = kv::test::Sandbox::instance().makeFolder("bus-names");
    // A non-ASCII name checks that the ID list made after deletion encodes the name as it did
    // while the file existed.
    const QString file = folder + QStringLiteral("/photo é.jpg");
    kv::test::WriteFile(file, "x");
    ItemIdList before;
    ASSERT_TRUE(GetPIDLFromPath(0, file, before));
    QFile::remove(file);
    EXPECT_EQ(PidlOfPathForEvent(SHCNE_DELETE, file), before);
    QDir(folder).mkdir(QStringLiteral("sub"));
    ASSERT_TRUE(GetPIDLFromPath(0, folder + QStringLiteral("/sub"), before));
    QDir(folder).rmdir(QStringLiteral("sub"));
    // The event kind, not the disk, decides that the vanished item is a folder.
    EXPECT_EQ(PidlOfPathForEvent(SHCNE_RMDIR, folder + QStringLiteral("/sub")), before);
}

TEST(MountTableWatcher, AnnouncesVolumesThatComeAndGo) {
    SetMountPointsOverride({QStringLiteral("/")});
    TGXFileNotifier notifier;
    std::vector<Delivered> got;
    notifier.OnFileChange = [&](TGXFileEvents e, const ItemIdList& a, const ItemIdList& b) { got.push_back({e, a, b}); };
    const std::shared_ptr<MountTableWatcher> mounts = SharedMountTableWatcher();
    // The first poll only records the current mounts and announces nothing.
    mounts->Poll();  // the baseline
    SetMountPointsOverride({QStringLiteral("/"), QStringLiteral("/media/card")});
    mounts->Poll();
    ASSERT_TRUE(kv::test::WaitUntil([&] { return got.size() == 2; }));
    EXPECT_TRUE(got[0].events == TGXFileEvents{feDriveAdd});
    EXPECT_TRUE(got[1].events == TGXFileEvents{feDriveAddGUI});
    // The announced volume is a kKindVolume item named by its mount point.
    EXPECT_EQ(got[1].pidl1.last(), ItemIdList::fromItem(kKindVolume, QStringLiteral("/media/card")));
    SetMountPointsOverride({QStringLiteral("/")});
    mounts->Poll();
    ASSERT_TRUE(kv::test::WaitUntil([&] { return got.size() == 3; }));
    EXPECT_TRUE(got[2].events == TGXFileEvents{feDriveRemoved});
    EXPECT_EQ(got[2].pidl1, got[1].pidl1);
    // An empty override restores the real mount list for later tests.
    SetMountPointsOverride({});
}

// ---- folder watcher over real folders --------------------------------------------------------

void RunShell(const QString& script) {
    // A non-zero exit status fails the test and prints the script. As with any gtest ASSERT in a
    // helper, only the helper returns.
    ASSERT_EQ(QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), script}), 0) << script.toStdString();
}

struct WatchLog {
    std::vector<TGXFolderChanges> changes;
    std::vector<QString> gone;
};

void Bind(TGXThreadFileNotifier& watcher, WatchLog& log) {
    // The callbacks capture the log by reference and write into it until they are replaced.
    watcher.OnFolderChange = [&log](QObject*, TGXFolderChanges c, const QString&) { log.changes.push_back(c); };
    watcher.OnFolderGone = [&log](QObject*, TGXFolderChanges, const QString& p) { log.gone.push_back(p); };
}

TEST(FolderWatcher, ReportsChangesByAnotherProcessOnceTheFolderIsQuiet) {
    const QString folder = kv::test::Sandbox::instance().makeFolder("watched");
    TGXThreadFileNotifier watcher;
    WatchLog log;
    Bind(watcher, log);
    ASSERT_TRUE(watcher.WatchFolder(folder));
    EXPECT_EQ(watcher.WatchCount(), 1);

    // A folder that is not watched, for moves into and out of the watched one.
    const QString outside = kv::test::Sandbox::instance().makeFolder("outside");
    // These items are made outside the watched folder before any step runs, so their moves in and
    // out are the steps under test.
    RunShell(QStringLiteral("touch '%1/from-outside.jpg' && mkdir '%1/folder-from-outside'").arg(outside));
    struct Step {
        QString script;
        TGXFolderChanges expected;
    } steps[] = {
        {"touch new.jpg", fcFileName},
        {"mv new.jpg renamed.jpg", fcFileName},
        {"printf abc >> renamed.jpg", fcLastWrite | fcSize},
        {"chmod 600 renamed.jpg", fcAttributes},
        {"mkdir sub", fcDirName},
        {"rm renamed.jpg", fcFileName},
        {QStringLiteral("mv '%1/from-outside.jpg' .").arg(outside), fcFileName},
        {QStringLiteral("mv '%1/folder-from-outside' .").arg(outside), fcDirName},
        {QStringLiteral("mv from-outside.jpg '%1/'").arg(outside), fcFileName},
    };
    for (const Step& step : steps) {
        log.changes.clear();
        QElapsedTimer clock;
        clock.start();
        RunShell(QStringLiteral("cd '%1' && %2").arg(folder, step.script));
        // The quiet time plus 500 ms; the wait's own deadline is generous for loaded machines.
        ASSERT_TRUE(kv::test::WaitUntil([&] { return !log.changes.empty(); }, 5000)) << step.script.toStdString();
        // Only the expected bits are required; a report may carry more.
        EXPECT_EQ(log.changes.front() & step.expected, step.expected) << step.script.toStdString();
    }
}

TEST(FolderWatcher, ABurstGivesOneReportAndAGoneFolderEndsItsWatch) {
    const QString folder = kv::test::Sandbox::instance().makeFolder("burst");
    TGXThreadFileNotifier watcher;
    WatchLog log;
    Bind(watcher, log);
    ASSERT_TRUE(watcher.WatchFolder(folder));
    // 300 files are created in one shell process, faster than the quiet time lets a report
    // through.
    RunShell(QStringLiteral("cd '%1' && for i in $(seq 1 300); do : > f$i.jpg; done").arg(folder));
    ASSERT_TRUE(kv::test::WaitUntil([&] { return !log.changes.empty(); }));
    // A second report may follow for changes read while the first was gathered, never more.
    kv::test::WaitUntil([] { return false; }, 600);
    EXPECT_LE(log.changes.size(), 2u);

    RunShell(QStringLiteral("rm -rf '%1'").arg(folder));
    ASSERT_TRUE(kv::test::WaitUntil([&] { return !log.gone.empty(); }));
    EXPECT_EQ(log.gone.front(), folder);
    // A folder that disappears ends its own watch without an Unwatch call.
    EXPECT_EQ(watcher.WatchCount(), 0);
}

// Watches hold no job-pool threads: with more watches than the pool has threads, jobs (previews,
// pastes, conversions) still run, and every watch still reports.
TEST(FolderWatcher, ManyWatchesLeaveTheJobPoolToTheJobs) {
    const QString folder = kv::test::Sandbox::instance().makeFolder("many-watches");
    TGXThreadFileNotifier watcher;
    WatchLog log;
    Bind(watcher, log);
    // Forty watches of one folder: a single write must then give forty reports.
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(watcher.WatchFolder(folder)) << i;
    QObject context;
    int result = 0;
    // The job returns 7 on a pool thread; result changes only when its completion runs.
    kv::BackgroundJob<int> job(&context, [](std::stop_token, const auto&) { return 7; }, [&](int r) { result = r; });
    job.start();
    EXPECT_TRUE(kv::test::WaitUntil([&] { return result == 7; }, 10000)) << "the job never got a thread";
    kv::test::WriteFile(folder + QStringLiteral("/new.jpg"), "x");
    EXPECT_TRUE(kv::test::WaitUntil([&] { return log.changes.size() == 40; }, 10000)) << log.changes.size();
}

TEST(FolderWatcher, StartsNoWatchForPathsItCannotWatchAndUnwatchesEveryThreadOfAPath) {
    const QString folder = kv::test::Sandbox::instance().makeFolder("twice");
    TGXThreadFileNotifier watcher;
    EXPECT_FALSE(watcher.WatchFolder(QString()));
    // A path starting with "//" is refused as not local before anything is watched.
    EXPECT_FALSE(watcher.WatchFolder(QStringLiteral("//server/share/photos")));
    EXPECT_EQ(watcher.LastFailure(), WatchFailure::NotLocal);
    EXPECT_FALSE(watcher.WatchFolder(folder + QStringLiteral("/missing")));
    EXPECT_EQ(watcher.LastFailure(), WatchFailure::CannotWatch);
    // The flag makes the next WatchFolder behave as if the system's watch limit were reached; it
    // is cleared right after.
    SetWatchLimitReachedForTests(true);
    EXPECT_FALSE(watcher.WatchFolder(folder));
    EXPECT_EQ(watcher.LastFailure(), WatchFailure::WatchLimit);
    SetWatchLimitReachedForTests(false);
    EXPECT_EQ(watcher.WatchCount(), 0);

    ASSERT_TRUE(watcher.WatchFolder(folder));
    ASSERT_TRUE(watcher.WatchFolder(folder));
    EXPECT_EQ(watcher.WatchCount(), 2);
    // One Unwatch call removes every watch of the path, two here.
    watcher.UnwatchFolder(folder);
    EXPECT_EQ(watcher.WatchCount(), 0);
    ASSERT_TRUE(watcher.WatchFolder(folder));
    // Going inactive ends every watch.
    watcher.SetActive(false);
    EXPECT_EQ(watcher.WatchCount(), 0);
    // A change after the watch ended is not reported.
    WatchLog log;
    Bind(watcher, log);
    kv::test::WriteFile(folder + QStringLiteral("/late.jpg"), "x");
    // A 400 ms pause gives a late report time to arrive before the log is checked.
    kv::test::WaitUntil([] { return false; }, 400);
    EXPECT_TRUE(log.changes.empty());
}

}  // namespace
}  // namespace kv::shell
