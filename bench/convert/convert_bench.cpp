// The conversion wizard's run over 100 real photographs, downscaled to 1024 x 768 and written as
// JPEG at the quality the wizard writes, as a whole process, against vipsthumbnail doing the same
// over as many processes as there are cores, in the same rounds.
//
//   convert_bench                         the report
//   convert_bench --convert OUT FILE...   one conversion run, as the wizard starts it (no dialog)
#include <QCoreApplication>
#include <QDir>
#include <QImageReader>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

#include "bench/common/bench_report.h"
#include "bench/common/process_figures.h"
#include "bench/common/real_photos.h"
#include "platform/win/process_memory.h"
#include "viewer/convert/conversion_run.h"

namespace {

constexpr int kPhotos = 100;
constexpr int kBoxWidth = 1024;
constexpr int kBoxHeight = 768;
// The wizard writes JPEG with quality factor 2, which is quality 98.
constexpr int kWizardJpegQuality = 98;

int ConvertMode(int argc, char** argv) {
    kv::PrepareProcessMemory();  // as Viewer does first
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    kv::viewer::ConversionOptions options;
    options.downscale = true;
    options.boxWidth = QString::number(kBoxWidth);
    options.boxHeight = QString::number(kBoxHeight);
    options.type = kv::viewer::kTypeJpg;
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

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--convert") == 0) return ConvertMode(argc, argv);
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
    return report.ExitCode();
}
