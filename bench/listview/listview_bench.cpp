// Binding the explorer list view to a folder of 100,000 files and showing its first page,
// against a plain readdir + stat of the same folder.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "explorer/listview/explorer_list_view.h"

using namespace kv::explorer;

namespace {

constexpr int kFiles = 100000;

qint64 ReaddirStat(const QByteArray& dir, int& count) {
    QElapsedTimer timer;
    timer.start();
    count = 0;
    qint64 bytes = 0;
    DIR* d = opendir(dir.constData());
    if (!d) return -1;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        const QByteArray path = dir + '/' + e->d_name;
        struct stat st {};
        if (stat(path.constData(), &st) == 0) {
            bytes += st.st_size;
            ++count;
        }
    }
    closedir(d);
    return timer.nsecsElapsed() + (bytes < 0 ? 1 : 0);
}

qint64 BindAndShow(TGXExplorerListView& view, const QString& dir, int& fetched) {
    view.ReleaseFolder(true);
    QElapsedTimer timer;
    timer.start();
    view.SetDirectory(dir);
    view.CurrentView()->viewport()->grab();  // the first page: laid out, fetched and painted
    const qint64 elapsed = timer.nsecsElapsed();
    fetched = 0;
    for (int i = 0; i < view.ItemList().Count(); ++i)
        if (!(view.ItemList().Items(i)->Pending & TGXItemData::kPendingName)) ++fetched;
    return elapsed;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    const QString dir = QStringLiteral("/tmp/kv-listview-bench-%1").arg(getpid());
    QDir().mkpath(dir);
    std::printf("making %d files in %s...\n", kFiles, qPrintable(dir));
    for (int i = 0; i < kFiles; ++i) {
        QFile file(QStringLiteral("%1/picture%2.jpg").arg(dir).arg(i, 6, 10, QLatin1Char('0')));
        if (!file.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "cannot create %s\n", qPrintable(file.fileName()));
            return 1;
        }
        file.write(QByteArray(i % 7 * 300, 'x'));
    }

    const QByteArray encoded = QFile::encodeName(dir);
    int count = 0;
    ReaddirStat(encoded, count);  // warm the caches for both
    qint64 baseline = -1;
    for (int run = 0; run < 5; ++run) {
        const qint64 t = ReaddirStat(encoded, count);
        if (baseline < 0 || t < baseline) baseline = t;
    }

    int status = 0;
    for (TGXViewStyle style : {gvsThumb, gvsReport}) {
        TGXExplorerListView view;
        view.SetFolderTypes(ftFolders | ftNonFolders);
        view.SetViewStyleEx(style);
        view.resize(1000, 700);
        view.show();
        int fetched = 0;
        BindAndShow(view, dir, fetched);
        qint64 best = -1;
        for (int run = 0; run < 5; ++run) {
            const qint64 t = BindAndShow(view, dir, fetched);
            if (best < 0 || t < best) best = t;
        }
        const double ratio = double(best) / double(baseline);
        std::printf("%s view: bind %d files and show the first page: %.1f ms; readdir+stat of %d files: %.1f ms; "
                    "ratio %.2f (goal <= 1.5); rows fetched %d of %d\n",
                    style == gvsThumb ? "thumbnail" : "report", view.ItemList().Count(), best / 1e6, count,
                    baseline / 1e6, ratio, fetched, view.ItemList().Count());
        if (view.ItemList().Count() != kFiles || fetched > 500) status = 1;
        view.ReleaseFolder(true);
    }
    QDir(dir).removeRecursively();
    return status;
}
