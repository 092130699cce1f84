// A 24-megapixel picture (6000 x 4000, made from a real photograph) opened for a 1600 x 1000 pane,
// as whole processes: ours is this program re-run in a mode that does what the preview pane's
// loader does (or what the quick viewer does) from process start to the picture ready to paint,
// then exits; the anchor is `vipsthumbnail -s 1600x1000` of the same file, in the same rounds.
// PNG and TIFF: CPU within 1.2x vips, and peak memory within 1.5x the decoded picture
// (6000 x 4000 x 4 bytes). JPEG: the preview against `djpeg -scale 1/4`, wall within 1.5x.
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

#include "bench/common/bench_report.h"
#include "bench/common/process_figures.h"
#include "bench/common/real_photos.h"
#include "rerozed/core/display_picture.h"
#include "viewer/preview/preview_layout.h"
#include "viewer/preview/preview_loader.h"

namespace {

constexpr int kPaneWidth = 1600;
constexpr int kPaneHeight = 1000;
constexpr double kCpuGoal = 1.2;
constexpr double kPeakGoal = 1.5;
constexpr double kJpegWallGoal = 1.5;

// The preview pane's work for one selection: the loader's decode, then the smooth scale to the
// painted size when the decode came out larger.
int PreviewOnce(const QString& path) {
    kv::viewer::PreviewRequest request{path, kv::viewer::PreviewFit::ShrinkToFit, kPaneWidth, kPaneHeight, 1.0};
    const kv::viewer::PreviewResult result = kv::viewer::DecodePreview(request, {}, [](const int&) {});
    if (result.picture.isNull()) {
        std::fprintf(stderr, "preview of %s failed: %s\n", qPrintable(path), qPrintable(result.error));
        return 1;
    }
    const kv::viewer::PreviewPlacement placement = kv::viewer::LayoutPreview(
        request.fit, result.fullWidth, result.fullHeight, kPaneWidth, kPaneHeight);
    const QSize painted(placement.width, placement.height);
    const QImage shown = result.picture.size() == painted
                             ? result.picture
                             : result.picture.scaled(painted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return shown.isNull() ? 1 : 0;
}

// The quick viewer's load of one picture for a screen area of the pane's size.
int QuickViewerOnce(const QString& path) {
    kv::rerozed::DisplayPicture picture;
    QString error;
    const auto shownSize = [](QSize full) { return full.scaled(QSize(kPaneWidth, kPaneHeight), Qt::KeepAspectRatio); };
    if (!kv::rerozed::LoadDisplayPicture(path, shownSize, &picture, &error)) {
        std::fprintf(stderr, "quick viewer load of %s failed: %s\n", qPrintable(path), qPrintable(error));
        return 1;
    }
    return picture.image.isNull() ? 1 : 0;
}

QString Self() { return QCoreApplication::applicationFilePath(); }

void PngTiffRows(kv::bench::BenchReport& report, const QString& kind, const QString& mode, const QString& path,
                 const QString& scratch) {
    const QString label = QStringLiteral("%1 of a 24 MP %2 into a %3x%4 pane")
                              .arg(kind, QFileInfo(path).suffix().toUpper())
                              .arg(kPaneWidth)
                              .arg(kPaneHeight);
    const auto figures = kv::bench::Alternate(
        [&] { return kv::bench::RunProcess({Self(), mode, path}); },
        [&] {
            return kv::bench::RunProcess({QStringLiteral("vipsthumbnail"), QStringLiteral("-s"),
                                          QStringLiteral("%1x%2").arg(kPaneWidth).arg(kPaneHeight),
                                          QStringLiteral("-o"), scratch + QStringLiteral("/%s.jpg"), path});
        });
    if (!figures) {
        report.Failed(label, QStringLiteral("a run failed (see above)"));
        return;
    }
    const QString ours = kv::bench::Describe(figures->ours);
    const QString anchor = QStringLiteral("vipsthumbnail -s %1x%2: %3")
                               .arg(kPaneWidth)
                               .arg(kPaneHeight)
                               .arg(kv::bench::Describe(figures->anchor));
    report.Row(label + QStringLiteral(", CPU"), ours, anchor, QStringLiteral("CPU ratio"),
               figures->ours.cpuSeconds / figures->anchor.cpuSeconds, kCpuGoal);
    constexpr double decodedMiB = 6000.0 * 4000.0 * 4.0 / (1 << 20);
    report.Row(label + QStringLiteral(", peak memory"), ours,
               QStringLiteral("the decoded picture: %1 MiB").arg(decodedMiB, 0, 'f', 0),
               QStringLiteral("peak / decoded picture"), figures->ours.peakMiB / decodedMiB, kPeakGoal);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--preview") == 0) return PreviewOnce(QString::fromLocal8Bit(argv[2]));
    if (argc == 3 && std::strcmp(argv[1], "--quick-viewer") == 0)
        return QuickViewerOnce(QString::fromLocal8Bit(argv[2]));

    kv::bench::BenchReport report(QStringLiteral("Preview and quick viewer of 24 MP pictures, whole processes"));
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        report.Failed(QStringLiteral("preview"), QStringLiteral("no temporary folder"));
        return report.ExitCode();
    }
    for (const char* suffix : {"png", "tif"}) {
        const auto path = kv::bench::LargePhoto(QString::fromLatin1(suffix));
        if (!path) {
            report.Failed(QStringLiteral("24 MP %1").arg(suffix), QStringLiteral("the picture could not be made"));
            continue;
        }
        PngTiffRows(report, QStringLiteral("preview"), QStringLiteral("--preview"), *path, scratch.path());
        PngTiffRows(report, QStringLiteral("quick viewer"), QStringLiteral("--quick-viewer"), *path, scratch.path());
    }
    if (const auto jpeg = kv::bench::LargePhoto(QStringLiteral("jpg"))) {
        const auto figures = kv::bench::Alternate(
            [&] { return kv::bench::RunProcess({Self(), QStringLiteral("--preview"), *jpeg}); },
            [&] {
                return kv::bench::RunProcess({QStringLiteral("djpeg"), QStringLiteral("-scale"), QStringLiteral("1/4"),
                                              QStringLiteral("-outfile"), QStringLiteral("/dev/null"), *jpeg});
            });
        if (figures)
            report.WallRow(QStringLiteral("preview of a 24 MP JPEG into a 1600x1000 pane"), *figures,
                           QStringLiteral("djpeg -scale 1/4"), kJpegWallGoal);
        else
            report.Failed(QStringLiteral("preview of a 24 MP JPEG"), QStringLiteral("a run failed (see above)"));
    } else {
        report.Failed(QStringLiteral("24 MP jpg"), QStringLiteral("the picture could not be made"));
    }
    return report.ExitCode();
}
