// Rerozed's start to the painted picture, as a whole process: started on a 24-megapixel JPEG
// photograph on a 1920x1080 screen, it quits once the picture is painted. The anchor decodes the
// same file at the scale that covers such a screen: `djpeg -scale 1/4`.
#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "bench/common/bench_report.h"
#include "bench/common/offscreen_screen.h"
#include "bench/common/process_figures.h"
#include "bench/common/real_photos.h"

using namespace kv::bench;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    BenchReport report(QStringLiteral("Rerozed start"));
    const QString measure = QStringLiteral("Rerozed start to painted 24 MP JPEG on a 1920x1080 screen");
    QTemporaryDir root;
    const auto platform = OffscreenScreen(root.path(), 1920, 1080);
    const auto photo = LargePhoto(QStringLiteral("jpg"));
    const QString djpeg = QStandardPaths::findExecutable(QStringLiteral("djpeg"));
    if (!root.isValid() || !platform || !photo || djpeg.isEmpty()) {
        report.Failed(measure, djpeg.isEmpty() ? QStringLiteral("djpeg is not installed (libjpeg-turbo-progs)")
                                               : QStringLiteral("no sandbox, screen or photograph"));
        return report.ExitCode();
    }

    qputenv("QT_QPA_PLATFORM", platform->toUtf8());
    qputenv("HOME", QFile::encodeName(root.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(root.filePath(QStringLiteral("data"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(root.filePath(QStringLiteral("cache"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root.filePath(QStringLiteral("config"))));
    qputenv("KESTROVA_REGISTRY", QFile::encodeName(root.filePath(QStringLiteral("registry.db"))));
    // Installed as a user has it: the settings server registered, so the language look-up at
    // activation is silent.
    if (!RunProcess({QStringLiteral(KV_REGSVR), QStringLiteral(KV_ORVANTA)})) {
        report.Failed(measure, QStringLiteral("cannot register Orvanta in the sandbox registry"));
        return report.ExitCode();
    }
    qputenv("KESTROVA_EXIT_AFTER_FIRST_PAINT", "1");

    const auto ours = [&] { return RunProcess({QStringLiteral(KV_REROZED), *photo}); };
    const auto djpegAt = [&](const QString& scale) {
        return [&djpeg, &photo, scale] {
            return RunProcess({djpeg, QStringLiteral("-scale"), scale, QStringLiteral("-outfile"),
                               QStringLiteral("/dev/null"), *photo});
        };
    };
    const auto figures = Alternate(ours, djpegAt(QStringLiteral("1/4")));
    if (!figures) {
        report.Failed(measure, QStringLiteral("a run failed"));
        return report.ExitCode();
    }
    report.WallRow(measure, *figures, QStringLiteral("djpeg -scale 1/4"), 1.2);
    // The picture is shown at 1537 x 1025 (the screen's height less the banner's logo): 1/4 gives
    // 1500 x 1000, so the smallest scale that covers it is 3/8. The same work, for reference:
    if (const auto same = Alternate(ours, djpegAt(QStringLiteral("3/8"))))
        report.Note(QStringLiteral("the same decode, djpeg -scale 3/8: %1; ours %2 (ratio %3)")
                        .arg(Describe(same->anchor), Describe(same->ours))
                        .arg(same->ours.wallSeconds / same->anchor.wallSeconds, 0, 'f', 2));
    return report.ExitCode();
}
