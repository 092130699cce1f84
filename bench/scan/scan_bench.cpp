// The subfolder scan of 100,000 files in 1,000 folders, from the command to the complete list in
// the main window (the folder walk, then the multi-folder listing), against
// `find DIR -type f -printf '%s %T@\n'` over the same tree in the same run. A 1 ms timer on the
// GUI thread measures the longest time the event loop went unserved while the scan ran.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <vector>

#include "explorer/listview/explorer_list_view.h"
#include "platform/com/com_runtime.h"
#include "platform/win/program_folder.h"
#include "viewer/core/directory_scanner.h"
#include "viewer/forms/fm_viewer.h"

using namespace kv::viewer;

namespace {

// 10 groups of 100 folders of 100 files make 100,000 files, and the final check requires exactly
// that many rows.
constexpr int kGroups = 10;
constexpr int kFoldersPerGroup = 100;
constexpr int kFilesPerFolder = 100;
constexpr int kFiles = kGroups * kFoldersPerGroup * kFilesPerFolder;

// The output goes to the null device, so the time covers find's walk and stat of each file, not
// writing a listing. It returns -1 when find runs past two minutes or exits nonzero, and the ratio
// check treats that as a failure.
double FindMs(const QString& root) {
    QProcess find;
    find.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    find.start(QStringLiteral("find"), {root, QStringLiteral("-type"), QStringLiteral("f"), QStringLiteral("-printf"),
                                        QStringLiteral("%s %T@\\n")});
    if (!find.waitForFinished(120000) || find.exitCode() != 0) return -1;
    return timer.nsecsElapsed() / 1e6;
}

// ms stays -1 when the list does not finish within five minutes, so such a run sorts first and
// fails the final check.
struct ScanRun {
    double ms = -1;
    double longestStallMs = 0;
    int rows = 0;
};

ScanRun Scan(TfmViewer& window, const QString& root) {
    ScanRun run;
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    // Each tick records the gap since the last one. With a 1 ms interval, a tick at 42 ms after
    // one at 2 ms records a 40 ms stretch in which the event loop went unserved.
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        run.longestStallMs = std::max(run.longestStallMs, sinceTick.nsecsElapsed() / 1e6);
        sinceTick.restart();
    });
    QElapsedTimer timer;
    timer.start();
    // The stall clock and the ticker start before ScanFolderTree, so work done inside that call
    // counts as a stall.
    sinceTick.start();
    ticker.start();
    window.ScanFolderTree(root);
    auto* list = window.ExplorerListView;
    // This loop pumps events itself, waiting up to 5 ms for each batch; the ticker fires only
    // while this pumping runs.
    while (list->IterationRunning()) {
        if (timer.elapsed() > 300000) return run;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    run.ms = timer.nsecsElapsed() / 1e6;
    ticker.stop();
    // The last stretch ends with no tick after it, so it is measured here.
    run.longestStallMs = std::max(run.longestStallMs, sinceTick.nsecsElapsed() / 1e6);
    run.rows = list->ItemList().Count();
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    // Falls back to Qt's offscreen platform when there is no display. This must be set before
    // QApplication is constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The process id in the folder name keeps parallel runs apart. The registry file and program
    // folder are created beside the tree, so cleanup removes them along with it.
    const QString base = QStringLiteral("/tmp/kv-scan-bench-%1").arg(getpid());
    const QString root = base + QStringLiteral("/tree");
    QDir().mkpath(base + QStringLiteral("/program"));
    qputenv("KESTROVA_REGISTRY", QFile::encodeName(base + QStringLiteral("/registry.db")));
    QApplication app(argc, argv);
    kv::SetProgramFolderOverride(base + QStringLiteral("/program"));
    CoInitialize(nullptr);

    std::printf("making %d files in %d folders below %s...\n", kFiles, kGroups * kFoldersPerGroup, qPrintable(root));
    const QByteArray content(2000, 'x');
    for (int g = 0; g < kGroups; ++g) {
        for (int f = 0; f < kFoldersPerGroup; ++f) {
            const QString folder = QStringLiteral("%1/group%2/folder%3").arg(root).arg(g).arg(f);
            QDir().mkpath(folder);
            for (int i = 0; i < kFilesPerFolder; ++i) {
                // Names are zero-padded to four digits, e.g. IMG_0007.jpg. Any short write stops
                // the run with status 1 before anything is measured.
                QFile file(QStringLiteral("%1/IMG_%2.jpg").arg(folder).arg(i, 4, 10, QLatin1Char('0')));
                if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
                    std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
                    return 1;
                }
            }
        }
    }

    int status = 0;
    {
        TfmViewer window;
        window.resize(1280, 900);
        window.show();
        std::vector<double> scans, finds;
        double stall = 0;
        int rows = 0;
        // The result of this find is discarded; it warms the caches so that the first measured
        // find and scan start from the same state.
        FindMs(root);  // warm the caches for both
        // Find and the scan alternate inside each run, so both face similar system state. rows
        // keeps the count from the last run.
        for (int run = 0; run < 3; ++run) {
            finds.push_back(FindMs(root));
            const ScanRun scan = Scan(window, root);
            scans.push_back(scan.ms);
            stall = std::max(stall, scan.longestStallMs);
            std::printf("run %d: %.0f ms, longest stall %.1f ms\n", run + 1, scan.ms, scan.longestStallMs);
            rows = scan.rows;
        }
        // The two stages on their own: the walk, and the listing of its folders in a bare list.
        TDirectoryScanner walk;
        walk.RootFolder = root;
        QElapsedTimer stage;
        stage.start();
        walk.Scan();
        const double walkMs = stage.nsecsElapsed() / 1e6;
        stage.restart();
        int enumerated = 0;
        const kv::explorer::ListingRules rules{{"*.JPG"}, {}, kv::explorer::ftNonFolders, {}};
        for (const QString& folder : walk.Folders()) {
            kv::explorer::BoundFolder bound;
            // A folder that cannot be bound is skipped, so enumerated can come out below 100,000.
            if (!kv::explorer::BindFolderForListing(0, folder, bound)) continue;
            kv::explorer::ListFolderChildren(0, bound, rules, 256, [&](kv::explorer::ListedItems&& items) {
                enumerated += int(items.size());
            });
        }
        std::printf("enumeration alone: %d files %.0f ms\n", enumerated, stage.nsecsElapsed() / 1e6);
        // A bare list shows the listing's own cost without the main window.
        kv::explorer::TGXExplorerListView bare;
        bare.show();
        stage.restart();
        bare.IterateFolders(walk.Folders());
        while (bare.IterationRunning()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        const double listMs = stage.nsecsElapsed() / 1e6;
        std::printf("stages: walk of %d folders %.0f ms; listing into a bare list %.0f ms\n", int(walk.Folders().size()),
                    walkMs, listMs);
        // With three runs, front() is the best and [1] the median after sorting. A timed-out -1
        // sorts first.
        std::sort(scans.begin(), scans.end());
        std::sort(finds.begin(), finds.end());
        // For example, a 900 ms median over a 300 ms find gives 3.00, which just meets the goal.
        const double ratio = finds.front() > 0 ? scans[1] / finds.front() : -1;
        std::printf("Subfolder scan of %d files in %d folders to the complete list: best %.0f ms, median %.0f ms; "
                    "find: best %.0f ms; ratio (median / find) %.2f (goal <= 3); longest event-loop stall %.1f ms "
                    "(goal <= 100)\n",
                    rows, kGroups * kFoldersPerGroup, scans.front(), scans[1], finds.front(), ratio, stall);
        // Status 1 for a short list, a timed-out scan, a failed find, a ratio above 3 or a stall
        // over 100 ms.
        if (rows != kFiles || scans.front() < 0 || ratio < 0 || ratio > 3 || stall > 100) status = 1;
    }
    CoUninitialize();
    QDir(base).removeRecursively();
    return status;
}
