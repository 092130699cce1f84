// Viewer's start to its first painted page, as a whole process: Viewer opens the folder its
// history names (10,000 small pictures whose thumbnails are in the cache already), without the
// splash, and quits once the first page shows every thumbnail. The anchor is a bare Qt program
// that opens a window with a 10,000-row list and quits after its first paint, on the same
// offscreen screen.
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>

#include "bench/common/bench_report.h"
#include "bench/common/offscreen_screen.h"
#include "bench/common/process_figures.h"
#include "platform/graphics/jpeg_image.h"

using namespace kv::bench;

namespace {

constexpr int kPictures = 10000;
const QString kMeasure = QStringLiteral("Viewer start to first painted page without the splash, %1 pictures, warm cache")
                             .arg(kPictures);

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size()) return true;
    std::fprintf(stderr, "bench: cannot write %s: %s\n", qPrintable(path), qPrintable(file.errorString()));
    return false;
}

int CachedThumbnails(const QString& cache) {
    int count = 0;
    for (QDirIterator it(cache, QDir::Files, QDirIterator::Subdirectories); it.hasNext(); it.next()) ++count;
    return count;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    BenchReport report(QStringLiteral("Viewer start"));
    QTemporaryDir root;
    const QString pictures = root.filePath(QStringLiteral("pictures"));
    const QString data = root.filePath(QStringLiteral("data"));
    const QString cache = root.filePath(QStringLiteral("cache"));
    const auto platform = OffscreenScreen(root.path(), 1920, 1080);
    if (!root.isValid() || !platform || !QDir().mkpath(pictures) || !QDir().mkpath(data + QStringLiteral("/kestrova")) ||
        !QDir().mkpath(root.filePath(QStringLiteral("home")))) {
        report.Failed(kMeasure, QStringLiteral("cannot make the sandbox folders"));
        return report.ExitCode();
    }

    // Small camera-like pictures; their content does not matter once their thumbnails are cached.
    QImage picture(320, 240, QImage::Format_RGB32);
    picture.fill(QColor(70, 120, 180));
    QPainter(&picture).fillRect(80, 60, 160, 120, QColor(230, 180, 60));
    const QByteArray jpeg = kv::TJPEGImage::Encode(picture, 85);
    for (int i = 0; i < kPictures; ++i)
        if (!WriteFile(QStringLiteral("%1/IMG_%2.jpg").arg(pictures).arg(i, 5, 10, QLatin1Char('0')), jpeg))
            return 1;
    // The folder Viewer opens at start is the newest of its history.
    if (!WriteFile(data + QStringLiteral("/kestrova/History.txt"), QFile::encodeName(pictures) + "\r\n")) return 1;

    // Everything the programs read or write stays in the sandbox; both get the same screen.
    qputenv("QT_QPA_PLATFORM", platform->toUtf8());
    qputenv("HOME", QFile::encodeName(root.filePath(QStringLiteral("home"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(data));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root.filePath(QStringLiteral("config"))));
    qputenv("KESTROVA_REGISTRY", QFile::encodeName(root.filePath(QStringLiteral("registry.db"))));
    qputenv("KESTROVA_EXIT_AFTER_FIRST_PAINT", "1");

    const QStringList viewer = {QStringLiteral(KV_VIEWER)};
    const QStringList bare = {QStringLiteral(KV_BARE_LIST)};
    // The first start fills the thumbnail cache for the first page.
    if (!RunProcess(viewer)) {
        report.Failed(kMeasure, QStringLiteral("Viewer did not start and quit"));
        return report.ExitCode();
    }
    report.Note(QStringLiteral("%1 thumbnails cached by the first start").arg(CachedThumbnails(cache)));
    const auto figures = Alternate([&] { return RunProcess(viewer); }, [&] { return RunProcess(bare); });
    if (!figures) {
        report.Failed(kMeasure, QStringLiteral("a run failed"));
        return report.ExitCode();
    }
    report.WallRow(kMeasure, *figures, QStringLiteral("bare Qt program painting a 10k-row list"), 1.5);
    return report.ExitCode();
}
