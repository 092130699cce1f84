// Thumbnails of a folder of 900 real photographs, as a user feels them: a whole process that
// starts, lists the folder in a list view in thumbnail style and waits until its own worker has
// delivered every cell, with an empty thumbnail cache. In the same rounds:
//  - `djpeg -scale 1/8` over every file, split over as many processes as we have cores: the
//    decode limit (goal: within 1.05x of its wall time);
//  - `vipsthumbnail -s 150x150` at our cache's quality, split the same way;
//  - one `vipsthumbnail` process over the same files: our peak memory is to stay at half of its.
// A warm run (every entry cached) is shown as well.
//
// The measured child is this program again: `thumbnails_bench --list <folder> <log folder>`.
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QStandardPaths>
#include <QTimer>

#include <cstdio>

#include "bench/common/bench_report.h"
#include "bench/common/process_figures.h"
#include "bench/common/real_photos.h"
#include "explorer/listview/explorer_list_view.h"
#include "explorer/thumbnails/thumbnail_source.h"
#include "platform/win/process_memory.h"

namespace {

using namespace kv::bench;

constexpr int kPhotos = 900;
constexpr int kCellSize = 150;  // what ours fits every picture into
constexpr int kQuality = 90;    // our cache entries' JPEG quality

// The child: the folder through a list view in thumbnail style until every cell is delivered.
int ListFolder(int argc, char** argv) {
    kv::PrepareProcessMemory();
    QApplication app(argc, argv);
    if (argc < 4) return 2;
    const QString folder = QString::fromLocal8Bit(argv[2]);
    QDir::setCurrent(QString::fromLocal8Bit(argv[3]));  // the worker's trace log goes there
    kv::explorer::TGXExplorerListView view;
    view.SetThumbnailSource(std::make_shared<kv::explorer::TGXThumbnailSource>());
    view.SetViewStyleEx(kv::explorer::gvsThumb);
    view.SetDirectory(folder);
    const int rows = view.ItemList().Count();
    int delivered = 0;
    QEventLoop loop;
    QObject::connect(&view.ItemList(), &kv::explorer::TGXItemDataList::thumbnailDelivered, &loop, [&](int) {
        if (++delivered >= rows) loop.quit();
    });
    view.FetchRange(0, rows - 1);
    view.ItemList().StartThumbnailThread();
    QTimer::singleShot(600000, &loop, &QEventLoop::quit);
    if (delivered < rows) loop.exec();
    if (delivered < rows || rows == 0) {
        std::fprintf(stderr, "%d of %d cells delivered from %s\n", delivered, rows, argv[2]);
        return 1;
    }
    return 0;
}

int CountFiles(const QString& folder) {
    int count = 0;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++count;
    }
    return count;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && qstrcmp(argv[1], "--list") == 0) return ListFolder(argc, argv);

    QCoreApplication app(argc, argv);
    BenchReport report(QStringLiteral("Thumbnails of real photographs, whole processes"));
    const auto photos = RealPhotos(kPhotos);
    if (!photos) {
        report.Failed(QStringLiteral("cold thumbnails"), QStringLiteral("no photographs installed"));
        return report.ExitCode();
    }
    report.Note(photos->description);
    const QString folder = QFileInfo(photos->paths.first()).absolutePath();
    const QString root = QDir::tempPath() + QStringLiteral("/kv-thumbnails-bench");
    const QString cache = root + QStringLiteral("/cache");
    const QString log = root + QStringLiteral("/log");
    const QString vipsOut = root + QStringLiteral("/vips");
    QDir().mkpath(log);
    const QString self = QCoreApplication::applicationFilePath();
    const QStringList ourCommand{self, QStringLiteral("--list"), folder, log};
    const QStringList ourEnvironment{QStringLiteral("XDG_CACHE_HOME=") + cache,
                                     QStringLiteral("QT_QPA_PLATFORM=offscreen")};
    const QString entries = cache + QStringLiteral("/kestrova/Thumbnails");

    const Measure cold = [&]() -> std::optional<ProcessFigures> {
        QDir(cache).removeRecursively();
        QFile::remove(log + QStringLiteral("/Quillet.txt"));
        auto figures = RunProcess(ourCommand, ourEnvironment);
        if (figures && CountFiles(entries) != kPhotos) {
            std::fprintf(stderr, "the cold run cached %d of %d pictures\n", CountFiles(entries), kPhotos);
            return std::nullopt;
        }
        return figures;
    };
    const Measure warm = [&] { return RunProcess(ourCommand, ourEnvironment); };
    const QList<QStringList> djpeg =
        LoopOver(QStringLiteral("djpeg -scale 1/8 -outfile /dev/null \"$f\""), photos->paths, Cores());
    const QStringList vipsPrefix{QStringLiteral("vipsthumbnail"), QStringLiteral("-s"),
                                 QStringLiteral("%1x%1").arg(kCellSize), QStringLiteral("-o"),
                                 vipsOut + QStringLiteral("/%s.jpg[Q=%1]").arg(kQuality)};
    const QList<QStringList> vipsSplit = SplitOver(vipsPrefix, photos->paths, Cores());
    const auto vips = [&](const QList<QStringList>& commands) -> std::optional<ProcessFigures> {
        QDir(vipsOut).removeRecursively();
        QDir().mkpath(vipsOut);
        return RunProcesses(commands);
    };

    const QString coldRow = QStringLiteral("cold thumbnails, %1 photos, whole process").arg(kPhotos);
    const auto againstDjpeg = Alternate(cold, [&] { return RunProcesses(djpeg); });
    if (!againstDjpeg) {
        report.Failed(coldRow, QStringLiteral("a run failed (see above)"));
        return report.ExitCode();
    }
    report.WallRow(coldRow, *againstDjpeg,
                   QStringLiteral("djpeg -scale 1/8 over %1 processes").arg(Cores()), 1.05);

    // The vips rows only show where ours stands: fewer rounds keep the whole run short.
    const int fewer = std::max(1, Runs() / 2);
    const auto againstVips = Alternate(cold, [&] { return vips(vipsSplit); }, fewer);
    if (againstVips) {
        report.Note(QStringLiteral("ours %1; vipsthumbnail -s %2x%2 over %3 processes %4: wall ratio %5")
                        .arg(Describe(againstVips->ours))
                        .arg(kCellSize)
                        .arg(Cores())
                        .arg(Describe(againstVips->anchor))
                        .arg(againstVips->ours.wallSeconds / againstVips->anchor.wallSeconds, 0, 'f', 2));
    } else {
        report.Failed(QStringLiteral("cold thumbnails against vipsthumbnail"), QStringLiteral("a run failed"));
    }

    // One vips process over all the files, run once: its peak moves little between runs, and
    // one run takes longer than all our rounds together.
    const auto oneVips = vips({vipsPrefix + photos->paths});
    if (oneVips) {
        const ProcessFigures& ours = againstDjpeg->ours;
        report.Row(QStringLiteral("peak memory of that run"),
                   QStringLiteral("%1 MiB (at %2 s wall)").arg(ours.peakMiB, 0, 'f', 0).arg(ours.wallSeconds, 0, 'f', 2),
                   QStringLiteral("one vipsthumbnail process: %1").arg(Describe(*oneVips)),
                   QStringLiteral("peak ratio"), ours.peakMiB / oneVips->peakMiB, 0.5);
    } else {
        report.Failed(QStringLiteral("peak memory of that run"), QStringLiteral("a run failed"));
    }

    const auto warmRun = Alternate(warm, cold, fewer);
    if (warmRun)
        report.Note(QStringLiteral("warm cache (every entry current): %1; cold %2")
                        .arg(Describe(warmRun->ours), Describe(warmRun->anchor)));
    return report.ExitCode();
}
