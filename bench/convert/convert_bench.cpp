// The conversion wizard's run over 100 real photographs, downscaled to 1024 x 768 and written as
// JPEG at the quality the wizard writes, as a whole process, against vipsthumbnail doing the same
// over as many processes as there are cores, in the same rounds. Then twelve 12-megapixel photos
// of the usual JPEG kinds written as PNG at their own size ("Don't change"), every core in
// flight, against vips doing the same.
//
//   convert_bench                             the report
//   convert_bench --convert OUT FILE...       one conversion run, as the wizard starts it (no dialog)
//   convert_bench --convert-png OUT FILE...   the same, to PNG at the pictures' own size
#include <QCoreApplication>
#include <QDir>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

#include "bench/common/bench_report.h"
#include "bench/common/process_figures.h"
#include "bench/common/real_photos.h"
#include "platform/imaging/imaging_memory.h"
#include "platform/win/process_memory.h"
#include "viewer/convert/conversion_run.h"

namespace {

constexpr int kPhotos = 100;
constexpr int kBoxWidth = 1024;
constexpr int kBoxHeight = 768;
// The wizard writes JPEG with quality factor 2, which is quality 98.
constexpr int kWizardJpegQuality = 98;

constexpr int kLargePhotos = 12;
constexpr int kLargeWidth = 4001;
constexpr int kLargeHeight = 3001;
// The same goal as the downscaled row. Colour and grey photos are decoded by the JPEG class and
// written by libpng as vips writes (zlib level 6, no row filter), on every core; only the CMYK one
// goes through ImageMagick, admitted by its limits. vips streams each file in a process of its own.
constexpr double kLargeGoal = 1.0;

int ConvertMode(int argc, char** argv, bool png) {
    kv::PrepareProcessMemory();  // as Viewer does first
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    kv::viewer::ConversionOptions options;
    options.downscale = !png;
    options.boxWidth = QString::number(kBoxWidth);
    options.boxHeight = QString::number(kBoxHeight);
    options.type = png ? kv::viewer::kTypePng : kv::viewer::kTypeJpg;
    options.destinationFolder = arguments.at(2);
    options.promptOverwrite = false;
    kv::viewer::ConversionRun run(arguments.mid(3), options);
    bool succeeded = false;
    run.onFinished = [&](bool ok) {
        succeeded = ok;
        app.quit();
    };
    run.start();
    if (run.isRunning()) app.exec();
    for (const QString& message : run.messages()) std::fprintf(stderr, "%s\n", qPrintable(message));
    return succeeded ? 0 : 1;
}

QString SizeOf(const QString& path) {
    const QSize size = QImageReader(path).size();
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

// Twelve 12-megapixel photos of the kinds cameras and editors write (baseline and progressive;
// 4:2:0, 4:2:2 and 4:4:4; grey; CMYK), made once from the most detailed photograph beside it.
std::optional<QStringList> LargePhotoSet() {
    const auto large = kv::bench::LargePhoto(QStringLiteral("jpg"), kLargeWidth, kLargeHeight);
    if (!large) return std::nullopt;
    const QStringList kinds[kLargePhotos] = {
        {},
        {QStringLiteral("-interlace"), QStringLiteral("JPEG")},
        {QStringLiteral("-sampling-factor"), QStringLiteral("1x1")},
        {QStringLiteral("-sampling-factor"), QStringLiteral("2x1")},
        {QStringLiteral("-colorspace"), QStringLiteral("Gray")},
        {QStringLiteral("-colorspace"), QStringLiteral("CMYK")},
        {QStringLiteral("-interlace"), QStringLiteral("JPEG"), QStringLiteral("-sampling-factor"), QStringLiteral("1x1")},
        {QStringLiteral("-interlace"), QStringLiteral("JPEG"), QStringLiteral("-colorspace"), QStringLiteral("Gray")},
        {QStringLiteral("-quality"), QStringLiteral("80")},
        {QStringLiteral("-interlace"), QStringLiteral("JPEG"), QStringLiteral("-sampling-factor"), QStringLiteral("2x1")},
        {QStringLiteral("-sampling-factor"), QStringLiteral("1x1"), QStringLiteral("-quality"), QStringLiteral("95")},
        {QStringLiteral("-interlace"), QStringLiteral("JPEG"), QStringLiteral("-quality"), QStringLiteral("85")},
    };
    const QDir folder(QFileInfo(*large).dir().filePath(QStringLiteral("large-set-%1x%2").arg(kLargeWidth).arg(kLargeHeight)));
    QDir().mkpath(folder.path());
    QStringList paths;
    for (int i = 0; i < kLargePhotos; ++i) {
        const QString path = folder.filePath(QStringLiteral("photo%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
        paths << path;
        if (QFileInfo::exists(path)) continue;
        const QString partial = path + QStringLiteral(".part.jpg");
        QProcess convert;
        convert.start(QStringLiteral("convert"), QStringList{*large} + kinds[i] + QStringList{partial});
        if (!convert.waitForFinished(300000) || convert.exitCode() != 0 || !QFile::rename(partial, path)) {
            std::fprintf(stderr, "bench: convert could not make %s\n", qPrintable(path));
            QFile::remove(partial);
            return std::nullopt;
        }
    }
    return paths;
}

// The twelve large photos to PNG at their own size, ours against vips over as many processes.
void LargePhotoRow(kv::bench::BenchReport& report, const QTemporaryDir& scratch, int cores) {
    const QString measure = QStringLiteral("conversion wizard, %1 photos of %2x%3 (JPEG kinds) to PNG, size kept, whole process")
                                .arg(kLargePhotos).arg(kLargeWidth).arg(kLargeHeight);
    const auto photos = LargePhotoSet();
    if (!photos) {
        report.Failed(measure, QStringLiteral("no photographs"));
        return;
    }
    const QString ours = scratch.filePath(QStringLiteral("ours-png")), anchor = scratch.filePath(QStringLiteral("vips-png"));
    const QStringList oursCommand =
        QStringList{QCoreApplication::applicationFilePath(), QStringLiteral("--convert-png"), ours} + *photos;
    const QList<QStringList> anchorCommands = kv::bench::LoopOver(
        QStringLiteral("vips copy \"$f\" \"%1/$(basename \"$f\" .jpg).png\"").arg(anchor), *photos, cores);
    const auto figures = kv::bench::Alternate(kv::bench::RunIntoEmptyFolder(ours, {oursCommand}),
                                                kv::bench::RunIntoEmptyFolder(anchor, anchorCommands));
    if (!figures) {
        report.Failed(measure, QStringLiteral("a run failed (see above)"));
        return;
    }
    report.Note(QStringLiteral("%1 and %2 PNG files written; ImageMagick's limits: %3 MiB memory, %4 MiB disk")
                    .arg(QDir(ours).entryList(QDir::Files).size())
                    .arg(QDir(anchor).entryList(QDir::Files).size())
                    .arg(kv::ImagingMemory::Current().memory >> 20)
                    .arg(kv::ImagingMemory::Current().disk >> 20));
    report.WallRow(measure, *figures, QStringLiteral("vips copy to PNG over %1 processes").arg(cores), kLargeGoal);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--convert") == 0) return ConvertMode(argc, argv, false);
    if (argc >= 3 && std::strcmp(argv[1], "--convert-png") == 0) return ConvertMode(argc, argv, true);
    QCoreApplication app(argc, argv);
    kv::bench::BenchReport report(QStringLiteral("Conversion wizard"));
    const QString measure = QStringLiteral("conversion wizard, %1 photos to %2x%3 JPEG (quality %4), whole process")
                                .arg(kPhotos).arg(kBoxWidth).arg(kBoxHeight).arg(kWizardJpegQuality);
    const auto photos = kv::bench::RealPhotos(kPhotos);
    if (!photos) {
        report.Failed(measure, QStringLiteral("no photographs"));
        return report.ExitCode();
    }
    report.Note(photos->description);
    QTemporaryDir scratch;
    const QString ours = scratch.filePath(QStringLiteral("ours")), anchor = scratch.filePath(QStringLiteral("vips"));
    const int cores = kv::bench::Cores();

    const QStringList oursCommand =
        QStringList{QCoreApplication::applicationFilePath(), QStringLiteral("--convert"), ours} + photos->paths;
    // The output pattern is absolute so that the results land in their folder, not beside the photos.
    const QList<QStringList> anchorCommands = kv::bench::SplitOver(
        {QStringLiteral("vipsthumbnail"), QStringLiteral("--size"), QStringLiteral("%1x%2").arg(kBoxWidth).arg(kBoxHeight),
         QStringLiteral("-o"), anchor + QStringLiteral("/%s.jpg[Q=%1]").arg(kWizardJpegQuality)},
        photos->paths, cores);

    const auto figures = kv::bench::Alternate(kv::bench::RunIntoEmptyFolder(ours, {oursCommand}),
                                                kv::bench::RunIntoEmptyFolder(anchor, anchorCommands));
    if (!figures) {
        report.Failed(measure, QStringLiteral("a run failed (see above)"));
        return report.ExitCode();
    }
    const QString first = QFileInfo(photos->paths.first()).completeBaseName() + QStringLiteral(".jpg");
    report.Note(QStringLiteral("%1 becomes %2 here, %3 by vipsthumbnail; %4 and %5 files written")
                    .arg(first, SizeOf(QDir(ours).filePath(first)), SizeOf(QDir(anchor).filePath(first)))
                    .arg(QDir(ours).entryList(QDir::Files).size())
                    .arg(QDir(anchor).entryList(QDir::Files).size()));
    report.WallRow(measure, *figures,
                   QStringLiteral("vipsthumbnail --size %1x%2 [Q=%3] over %4 processes")
                       .arg(kBoxWidth).arg(kBoxHeight).arg(kWizardJpegQuality).arg(cores),
                   1.0);
    LargePhotoRow(report, scratch, cores);
    return report.ExitCode();
}
