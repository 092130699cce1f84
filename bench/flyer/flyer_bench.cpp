// A flyer of 100 real photographs with the flyer dialog's default choices ("800*600", medium
// compression: quality 70), built as a whole process, against vipsthumbnail doing the same resize
// and quality over as many processes as there are cores, in the same rounds.
//
//   flyer_bench                                  the report
//   flyer_bench --flyer PROGRAM OUTPUT FILE...   one build, as the flyer dialog starts it
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

#include "bench/common/bench_report.h"
#include "bench/common/process_figures.h"
#include "bench/common/real_photos.h"
#include "flyer/writer/flyer.h"
#include "platform/win/message_dialog.h"
#include "platform/win/process_memory.h"
#include "platform/win/program_folder.h"

namespace {

constexpr int kPhotos = 100;
// The dialog's "800*600": the first number bounds the height, the second the width.
constexpr int kHeightLimit = 800;
constexpr int kWidthLimit = 600;
constexpr int kQuality = 70;

class BenchDialog : public kv::flyer::FlyerHost {
public:
    void SetCaption(const QString&) override {}
    QString FlyerName() const override { return QStringLiteral("Bench"); }
    QWidget* Window() const override { return nullptr; }
};

int FlyerMode(int argc, char** argv) {
    kv::PrepareProcessMemory();  // as the programs that host the writer do first
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    kv::RecordingMessageDialogService messages;  // the closing notice answers itself
    kv::ScopedMessageDialogService scopedMessages(messages);
    kv::SetProgramFolderOverride(arguments.at(2));
    BenchDialog dialog;
    kv::flyer::TFlyer flyer(&dialog);
    for (const QString& path : arguments.mid(4)) flyer.AddFile(path);
    flyer.SetMaxSize(kHeightLimit, kWidthLimit);
    flyer.SetQuality(kQuality);
    flyer.SetOutputFile(arguments.at(3));
    const HRESULT result = flyer.Build(0);
    if (result != S_OK) std::fprintf(stderr, "the build answered %#x\n", unsigned(result));
    return result == S_OK ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::strcmp(argv[1], "--flyer") == 0) return FlyerMode(argc, argv);
    QCoreApplication app(argc, argv);
    kv::bench::BenchReport report(QStringLiteral("Flyer"));
    const QString measure = QStringLiteral("flyer of %1 photos, \"800*600\" (at most %2x%3), quality %4, whole process")
                                .arg(kPhotos).arg(kWidthLimit).arg(kHeightLimit).arg(kQuality);
    const auto photos = kv::bench::RealPhotos(kPhotos);
    if (!photos) {
        report.Failed(measure, QStringLiteral("no photographs"));
        return report.ExitCode();
    }
    report.Note(photos->description);
    QTemporaryDir scratch;
    const QString program = scratch.filePath(QStringLiteral("program"));
    const QString ours = scratch.filePath(QStringLiteral("ours")), anchor = scratch.filePath(QStringLiteral("vips"));
    QDir().mkpath(program);
    {
        // The player stub's size is all the build needs of it.
        QFile stub(QDir(program).filePath(QStringLiteral("Rivuz.dat")));
        if (!stub.open(QIODevice::WriteOnly) || stub.write(QByteArray(1 << 20, 'S')) != (1 << 20)) {
            report.Failed(measure, QStringLiteral("cannot write the player stub"));
            return report.ExitCode();
        }
    }
    const int cores = kv::bench::Cores();
    const QString flyerPath = QDir(ours).filePath(QStringLiteral("Bench.exe"));
    const QStringList oursCommand =
        QStringList{QCoreApplication::applicationFilePath(), QStringLiteral("--flyer"), program, flyerPath} +
        photos->paths;
    const QList<QStringList> anchorCommands = kv::bench::SplitOver(
        {QStringLiteral("vipsthumbnail"), QStringLiteral("--size"), QStringLiteral("%1x%2").arg(kWidthLimit).arg(kHeightLimit),
         QStringLiteral("-o"), anchor + QStringLiteral("/%s.jpg[Q=%1]").arg(kQuality)},
        photos->paths, cores);

    const auto figures = kv::bench::Alternate(kv::bench::RunIntoEmptyFolder(ours, {oursCommand}),
                                                kv::bench::RunIntoEmptyFolder(anchor, anchorCommands));
    if (!figures) {
        report.Failed(measure, QStringLiteral("a run failed (see above)"));
        return report.ExitCode();
    }
    qint64 anchorBytes = 0;
    for (const QFileInfo& file : QDir(anchor).entryInfoList(QDir::Files)) anchorBytes += file.size();
    report.Note(QStringLiteral("the flyer holds %1 MB of pictures, vipsthumbnail's %2 files %3 MB")
                    .arg((QFileInfo(flyerPath).size() - (1 << 20)) / 1e6, 0, 'f', 1)
                    .arg(QDir(anchor).entryList(QDir::Files).size())
                    .arg(anchorBytes / 1e6, 0, 'f', 1));
    report.WallRow(measure, *figures,
                   QStringLiteral("vipsthumbnail --size %1x%2 [Q=%3] over %4 processes")
                       .arg(kWidthLimit).arg(kHeightLimit).arg(kQuality).arg(cores),
                   1.0);
    return report.ExitCode();
}
