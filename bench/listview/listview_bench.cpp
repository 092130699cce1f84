// The explorer list view binding a folder and painting its first page, in report view and in
// thumbnail view, against a plain C readdir + fstatat loop over the same folder, for folders of
// 10,000, 100,000 and 300,000 small files named as a camera names them. Then the first click on
// each column header of a 100,000-row list, each timed from the click until the first page is
// painted in the new order. Both sides run in this process, in the same rounds (A B A B ...),
// and medians are reported.
// Goals: report view <= 1.3x readdir+fstatat; thumbnail view <= 1.5x at every size (flat);
// every column's first click within 1.2x of the Size column's.
#include <QApplication>
#include <QDir>
#include <QHeaderView>

#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "bench/common/bench_report.h"
#include "explorer/columns/column_size_manager.h"
#include "explorer/listview/explorer_list_view.h"

using namespace kv::explorer;
using kv::bench::ProcessFigures;

namespace {

constexpr int kSizes[] = {10000, 100000, 300000};
constexpr int kClickRows = 100000;

// Mostly pictures, with the clips and sidecar files a camera card holds beside them.
QByteArray CameraName(int i) {
    const char* extension = i % 10 == 3 ? "mp4" : (i % 10 == 7 ? "xmp" : (i % 25 == 0 ? "JPG" : "jpg"));
    char name[64];
    std::snprintf(name, sizeof name, "IMG_%06d.%s", i, extension);
    return name;
}

// Made once and kept: a folder is complete when its marker beside it exists.
bool MakeFolder(const QString& folder, int files) {
    const QByteArray marker = QFile::encodeName(folder + QStringLiteral(".complete"));
    if (access(marker.constData(), F_OK) == 0) return true;
    QDir(folder).removeRecursively();
    if (!QDir().mkpath(folder)) return false;
    std::printf("making %d files in %s...\n", files, qPrintable(folder));
    std::fflush(stdout);
    const int dir = open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (dir < 0) return false;
    const QByteArray content(1800, 'x');
    bool ok = true;
    for (int i = 0; i < files && ok; ++i) {
        const int fd = openat(dir, CameraName(i).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ok = fd >= 0 && write(fd, content.constData(), size_t(i % 7 * 300)) == i % 7 * 300;
        if (fd >= 0) close(fd);
    }
    close(dir);
    if (!ok) return false;
    const int fd = open(marker.constData(), O_WRONLY | O_CREAT, 0644);
    if (fd >= 0) close(fd);
    return fd >= 0;
}

double Seconds(clockid_t clock) {
    timespec t {};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double PeakMiB() {
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// Wall and CPU time of work done in this process; nothing when it failed.
template <typename Work>
std::optional<ProcessFigures> Timed(Work&& work) {
    const double wall = Seconds(CLOCK_MONOTONIC), cpu = Seconds(CLOCK_PROCESS_CPUTIME_ID);
    if (!work()) return std::nullopt;
    return ProcessFigures{Seconds(CLOCK_MONOTONIC) - wall, Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu, PeakMiB()};
}

// The anchor: every entry of the folder read and stat'ed, as the simplest C listing does it.
bool ReaddirStat(const QByteArray& folder, int expected) {
    DIR* dir = opendir(folder.constData());
    if (!dir) return false;
    const int fd = dirfd(dir);
    int count = 0;
    long long bytes = 0;
    while (dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
        struct stat st {};
        if (fstatat(fd, name, &st, 0) == 0) {
            bytes += st.st_size;
            ++count;
        }
    }
    closedir(dir);
    return count == expected && bytes >= 0;
}

QString Ms(const ProcessFigures& f) {
    return QStringLiteral("%1 ms wall, %2 ms CPU").arg(f.wallSeconds * 1e3, 0, 'f', 1).arg(f.cpuSeconds * 1e3, 0, 'f', 1);
}

int FetchedRows(TGXExplorerListView& view) {
    int fetched = 0;
    for (int i = 0; i < view.ItemList().Count(); ++i)
        if (!(view.ItemList().Items(i)->Pending & TGXItemData::kPendingName)) ++fetched;
    return fetched;
}

// A folder the list has not seen yet: sorted by name, ascending, no remembered layout.
void Unbind(TGXExplorerListView& view) {
    if (view.SortColumn() != 0) view.SetSortColumn(0);
    view.SetSortDirection(sdAsc);
    view.ReleaseFolder(true);
    ColumnSizeManager().Clear();
}

// As the window binds a folder: the directory set, the first page fetched and painted.
bool BindAndPaint(TGXExplorerListView& view, const QString& folder, int expected) {
    view.SetDirectory(folder);
    view.CurrentView()->viewport()->grab();
    if (view.ItemList().Count() != expected) {
        std::fprintf(stderr, "listed %d rows of %d in %s\n", view.ItemList().Count(), expected, qPrintable(folder));
        return false;
    }
    const int fetched = FetchedRows(view);
    if (fetched == 0 || fetched > 1000) {
        std::fprintf(stderr, "%d rows fetched for the first page (only what shows should be)\n", fetched);
        return false;
    }
    return true;
}

std::unique_ptr<TGXExplorerListView> MakeView(TGXViewStyle style) {
    auto view = std::make_unique<TGXExplorerListView>();
    view->SetFolderTypes(ftFolders | ftNonFolders);
    view->SetViewStyleEx(style);
    view->resize(1000, 700);
    view->show();
    return view;
}

void BindRows(kv::bench::BenchReport& report, const QString& root) {
    double thumbSmallest = 0, thumbLargest = 0;
    for (const TGXViewStyle style : {gvsReport, gvsThumb}) {
        const auto view = MakeView(style);
        const char* name = style == gvsThumb ? "thumbnail" : "report";
        for (const int files : kSizes) {
            const QString folder = root + QStringLiteral("/files-%1").arg(files);
            const QByteArray encoded = QFile::encodeName(folder);
            const QString measure = QStringLiteral("bind + first page, %1 view, %2 files").arg(QLatin1String(name)).arg(files);
            const auto figures = kv::bench::Alternate(
                [&]() -> std::optional<ProcessFigures> {
                    Unbind(*view);
                    return Timed([&] { return BindAndPaint(*view, folder, files); });
                },
                [&] { return Timed([&] { return ReaddirStat(encoded, files); }); });
            Unbind(*view);
            if (!figures) {
                report.Failed(measure, QStringLiteral("the folder was not listed whole (see above)"));
                continue;
            }
            const double ratio = figures->ours.wallSeconds / figures->anchor.wallSeconds;
            if (style == gvsThumb && files == kSizes[0]) thumbSmallest = ratio;
            if (style == gvsThumb && files == kSizes[std::size(kSizes) - 1]) thumbLargest = ratio;
            report.Row(measure, Ms(figures->ours), QStringLiteral("readdir+fstatat: ") + Ms(figures->anchor),
                       QStringLiteral("wall ratio"), ratio, style == gvsThumb ? 1.5 : 1.3);
        }
    }
    if (thumbSmallest > 0)
        report.Note(QStringLiteral("thumbnail view: ratio at %1 files / ratio at %2 files = %3 (flat is 1.0)")
                        .arg(kSizes[std::size(kSizes) - 1]).arg(kSizes[0]).arg(thumbLargest / thumbSmallest, 0, 'f', 2));
}

void ClickRows(kv::bench::BenchReport& report, const QString& root) {
    const QString folder = root + QStringLiteral("/files-%1").arg(kClickRows);
    const QByteArray encoded = QFile::encodeName(folder);
    const auto view = MakeView(gvsReport);
    const QStringList captions = {QStringLiteral("Name"), QStringLiteral("Size"), QStringLiteral("Type"),
                                  QStringLiteral("Modified"), QStringLiteral("Attributes")};
    // The first click on a header of a freshly bound folder: the sort it starts and the first
    // page painted in the new order.
    auto click = [&](int column) -> std::optional<ProcessFigures> {
        Unbind(*view);
        if (!BindAndPaint(*view, folder, kClickRows)) return std::nullopt;
        return Timed([&] {
            emit view->ReportView()->header()->sectionClicked(column);
            view->CurrentView()->viewport()->grab();
            return view->SortColumn() == column;
        });
    };
    auto anchor = [&] { return Timed([&] { return ReaddirStat(encoded, kClickRows); }); };
    // One warm-up of each, then rounds of the anchor and every column in turn.
    QList<QList<ProcessFigures>> runs(captions.size() + 1);
    for (int round = 0; round <= kv::bench::Runs(); ++round) {
        for (int column = 0; column <= captions.size(); ++column) {
            const auto figures = column == captions.size() ? anchor() : click(column);
            if (!figures) {
                report.Failed(QStringLiteral("first click on the column headers, %1 rows").arg(kClickRows),
                              QStringLiteral("a run failed (see above)"));
                return;
            }
            if (round > 0) runs[column] << *figures;
        }
    }
    Unbind(*view);
    QList<ProcessFigures> medians;
    for (const auto& column : runs) medians << kv::bench::Median(column);
    const ProcessFigures& size = medians[1];
    const ProcessFigures& listing = medians[captions.size()];
    report.Note(QStringLiteral("first click on Size, %1 rows: %2 (%3x readdir+fstatat: %4)")
                    .arg(kClickRows).arg(Ms(size)).arg(size.wallSeconds / listing.wallSeconds, 0, 'f', 2).arg(Ms(listing)));
    for (int column = 0; column < captions.size(); ++column) {
        if (column == 1) continue;
        const ProcessFigures& ours = medians[column];
        report.Row(QStringLiteral("first click on %1, %2 rows (%3x readdir+fstatat)")
                       .arg(captions[column]).arg(kClickRows).arg(ours.wallSeconds / listing.wallSeconds, 0, 'f', 2),
                   Ms(ours), QStringLiteral("first click on Size: ") + Ms(size), QStringLiteral("ratio to Size"),
                   ours.wallSeconds / size.wallSeconds, 1.2);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString root = QDir::tempPath() + QStringLiteral("/kv-listview-bench");
    for (const int files : kSizes)
        if (!MakeFolder(root + QStringLiteral("/files-%1").arg(files), files)) {
            std::fprintf(stderr, "cannot make the folder of %d files under %s\n", files, qPrintable(root));
            return 1;
        }
    kv::bench::BenchReport report(
        QStringLiteral("Explorer list view: bind + first page against readdir+fstatat (in process), first clicks"));
    BindRows(report, root);
    ClickRows(report, root);
    return report.ExitCode();
}
