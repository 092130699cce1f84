// Time and peak memory of the decoders on small files that claim huge pictures: a 35-byte GIF
// of 15800 x 15800, GIFs of 10,000 and 100,000 one-pixel frames (the class, and the imaging
// layer's file information and load), a progressive JPEG of a few hundred bytes claiming
// 15000 x 15000 (full size and 1/8), and progressive JPEGs made of DC scans that carry no data:
// 2,000 of them over 2000 x 2000 grey (20 KB), 44,000 over 15000 x 15000 (440 KB), and 32
// arithmetic-coded ones over 13500 x 13500 (406 bytes); then the JPEG guard's bombs behind what
// libjpeg steps over, as a person meets them. Each case runs in a child process so that its peak
// resident size is its own.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench/common/bench_report.h"
#include "bench/common/process_figures.h"
#include "explorer/thumbnails/thumb_renderer.h"
#include "platform/files/user_folders.h"
#include "platform/graphics/gif_image.h"
#include "platform/graphics/jpeg_image.h"
#include "explorer/thumbnails/thumb_renderer.h"
#include "platform/imaging/imaging_image.h"
#include "rerozed/core/display_picture.h"
#include "tests/pictures/hostile_pictures.h"
#include "viewer/preview/preview_loader.h"

namespace {

using kv::test::OnePixelFrames;
using kv::test::ProgressiveClaiming;
using kv::test::RepeatedDcScans;

void RunInChild(const char* name, qint64 inputBytes, const std::function<QString()>& work) {
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child == 0) {
        QElapsedTimer timer;
        timer.start();
        const QString outcome = work();
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        std::printf("%-44s %8.1f ms  peak %7.1f MB  file %8lld bytes  %s\n", name, timer.nsecsElapsed() / 1e6,
                    usage.ru_maxrss / 1024.0, static_cast<long long>(inputBytes), qPrintable(outcome.left(110)));
        std::fflush(stdout);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
}

QString Outcome(bool ok, const QString& error) { return ok ? QStringLiteral("decoded") : error; }

// The outside tool on the same file as a whole process: djpeg, told to stop at the 1,000 scans
// our decoders stop at (without it, it reads every scan). Skipped where djpeg is not installed.
void RunAnchor(const char* name, qint64 inputBytes, const QStringList& arguments) {
    QStringList command{QStringLiteral("djpeg"), QStringLiteral("-maxscans"), QStringLiteral("1000")};
    command += arguments;
    std::vector<QByteArray> bytes;
    for (const QString& argument : command) bytes.push_back(QFile::encodeName(argument));
    std::vector<char*> argv;
    for (QByteArray& argument : bytes) argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::fflush(stdout);
    QElapsedTimer timer;
    timer.start();
    const pid_t child = ::fork();
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return;  // no djpeg here
    std::printf("%-44s %8.1f ms  peak %7.1f MB  file %8lld bytes  %s\n", name, timer.nsecsElapsed() / 1e6,
                usage.ru_maxrss / 1024.0, static_cast<long long>(inputBytes),
                !WIFEXITED(status)            ? "refused"
                : WEXITSTATUS(status) == 0    ? "decoded"
                : WEXITSTATUS(status) == 2    ? "decoded, with warnings"  // djpeg's status for corrupt data it read on through
                                              : "refused");
}

// ---- Large and hostile pictures where a person meets them ----
// Each file through the thumbnail, the preview pane and the quick viewer, in a child process of
// its own each run (the median of the runs counts): refused or shown within kMostSeconds and kMostMiB (the child's whole peak, with what
// it shares with this process), beside vipsthumbnail making a 150 x 150 thumbnail of the same
// bytes where it reads them.
constexpr double kMostSeconds = 0.5;
constexpr double kMostMiB = 100;

std::optional<kv::bench::ProcessFigures> MeasureInChild(const std::function<QString()>& work, QString* outcome) {
    int pipe[2];
    if (::pipe(pipe) != 0) return std::nullopt;
    std::fflush(stdout);
    QElapsedTimer timer;
    timer.start();
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        const QByteArray said = work().toUtf8().left(200);
        ssize_t written = ::write(pipe[1], said.constData(), size_t(said.size()));
        (void)written;
        ::_exit(0);
    }
    ::close(pipe[1]);
    char text[256] = {};
    const ssize_t read = ::read(pipe[0], text, sizeof text - 1);
    ::close(pipe[0]);
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    *outcome = QString::fromUtf8(text, read > 0 ? int(read) : 0);
    kv::bench::ProcessFigures figures;
    figures.wallSeconds = timer.nsecsElapsed() / 1e9;
    figures.cpuSeconds = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    figures.peakMiB = usage.ru_maxrss / 1024.0;
    return figures;
}

void HostilePictureRows(const std::function<QString(const char*, const QByteArray&)>& save, int* exitCode) {
    struct File {
        const char* name;
        QByteArray bytes;
    };
    const File files[] = {
        {"screen.gif", OnePixelFrames(15800, 15800, 1)},
        {"frame.gif", kv::test::OneColourScreen(11000, 11000)},
        {"large.ico", kv::test::IconHoldingPng(8000, 8000, qRgb(40, 160, 90))},
        {"strips.tif", kv::test::TiffWithJpegStrips(10000, 10000, 400, qRgb(230, 120, 30))},
    };
    struct Path {
        const char* name;
        std::function<QString(const QString&)> show;  // "shown W x H" or the refusal
    };
    const auto said = [](const QImage& image, const QString& error) {
        return image.isNull() ? QStringLiteral("refused: ") + error
                              : QStringLiteral("shown %1 x %2").arg(image.width()).arg(image.height());
    };
    const Path paths[] = {
        {"thumbnail", [&](const QString& path) {
             kv::explorer::TGXThumbRenderer renderer;
             // Decoded every run: the entry an earlier run stored goes first.
             renderer.Cache.SetCacheFolder(kv::files::UserCacheFolder());
             QFile::remove(renderer.Cache.EntryPath(path));
             renderer.RenderThumb(path, {});
             return renderer.LastOutcome == kv::explorer::TGXThumbRenderer::Outcome::Decoded
                        ? said(renderer.Picture, {})
                        : QStringLiteral("refused: ") + renderer.LastError;
         }},
        {"preview", [&](const QString& path) {
             kv::viewer::PreviewRequest request;
             request.path = path;
             request.paneWidth = 600;
             request.paneHeight = 400;
             const kv::viewer::PreviewResult result = kv::viewer::DecodePreview(request, {}, [](const int&) {});
             return said(result.picture, result.error);
         }},
        {"quick viewer", [&](const QString& path) {
             kv::rerozed::DisplayPicture picture;
             QString error;
             const auto fitted = [](QSize full) { return full.scaled(QSize(1280, 960), Qt::KeepAspectRatio).boundedTo(full); };
             kv::rerozed::LoadDisplayPicture(path, fitted, &picture, &error);
             return said(picture.image, error);
         }},
    };
    kv::bench::BenchReport report(QStringLiteral("Large and hostile pictures where a person meets them"));
    for (const File& file : files) {
        const QString path = save(file.name, file.bytes);
        const QString folder = path + QStringLiteral(".vips");
        QDir().mkpath(folder);
        const auto anchor = kv::bench::RunProcess({QStringLiteral("vipsthumbnail"), QStringLiteral("--size"),
                                                   QStringLiteral("150x150"), path, QStringLiteral("-o"),
                                                   folder + QStringLiteral("/%s.jpg")});
        const QString anchorText = anchor ? QStringLiteral("vipsthumbnail --size 150x150, one run: ") + kv::bench::Describe(*anchor)
                                          : QStringLiteral("vipsthumbnail does not read it");
        for (const Path& way : paths) {
            const QString measure = QStringLiteral("%1 (%2 bytes) through the %3").arg(QLatin1String(file.name)).arg(file.bytes.size()).arg(QLatin1String(way.name));
            QString outcome;
            QList<kv::bench::ProcessFigures> runs;
            for (int run = 0; run < kv::bench::Runs(); ++run)
                if (const auto figures = MeasureInChild([&] { return way.show(path); }, &outcome)) runs.append(*figures);
            if (runs.size() < kv::bench::Runs()) {
                report.Failed(measure, QStringLiteral("the child process did not end normally"));
                continue;
            }
            const auto figures = std::optional(kv::bench::Median(runs));
            const double worst = std::max(figures->wallSeconds / kMostSeconds, figures->peakMiB / kMostMiB);
            report.Row(measure, kv::bench::Describe(*figures) + QStringLiteral(", ") + outcome, anchorText,
                       QStringLiteral("larger of wall / %1 s and peak / %2 MiB").arg(kMostSeconds).arg(kMostMiB), worst, 1.0);
        }
    }
    *exitCode = std::max(*exitCode, report.ExitCode());
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    auto save = [&](const char* name, const QByteArray& bytes) {
        const QString path = folder.filePath(QString::fromLatin1(name));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) file.write(bytes);
        return path;
    };
    const QByteArray bomb = OnePixelFrames(15800, 15800, 1);
    const QByteArray frames10k = OnePixelFrames(200, 200, 10'000);
    const QByteArray frames100k = OnePixelFrames(200, 200, 100'000);
    const QString frames100kPath = save("frames100k.gif", frames100k);
    const QByteArray progressive = ProgressiveClaiming(15000, 15000);

    RunInChild("GIF class: 15800 x 15800 screen", bomb.size(), [&] {
        kv::TGIFImage gif;
        QString error;
        return Outcome(gif.LoadFromBytes(bomb, &error), error);
    });
    RunInChild("GIF class: 10,000 frames of 200 x 200", frames10k.size(), [&] {
        kv::TGIFImage gif;
        QString error;
        return Outcome(gif.LoadFromBytes(frames10k, &error), error);
    });
    RunInChild("GIF class: the same, first frame only", frames10k.size(), [&] {
        kv::TGIFImage gif;
        gif.SetFrameLimit(1);
        QString error;
        return Outcome(gif.LoadFromBytes(frames10k, &error), error);
    });
    RunInChild("imaging: file information, 100,000 frames", frames100k.size(), [&] {
        kv::TImagingFileInfo info;
        QString error;
        const bool ok = kv::TImagingImage::GetFileInfo(frames100kPath, &info, 0, &error);
        return ok ? QStringLiteral("%1 pages").arg(info.TotalPages) : error;
    });
    RunInChild("imaging: load page 1 of 100,000 frames", frames100k.size(), [&] {
        kv::TImagingImage image;
        QString error;
        return Outcome(image.Load(frames100kPath, 0, 0, -1, &error), error);
    });
    for (int scale : {8, 1}) {
        RunInChild(scale == 8 ? "JPEG class: progressive 15000 x 15000, full" : "JPEG class: the same at 1/8",
                   progressive.size(), [&] {
                       kv::TJPEGImage jpeg;
                       QString error;
                       if (!jpeg.LoadFromBytes(progressive, &error)) return error;
                       jpeg.SetScale(scale);
                       return Outcome(!jpeg.ToImage(&error).isNull(), error);
                   });
    }
    const struct {
        const char* name;
        QByteArray bytes;
    } scanFloods[] = {
        {"JPEG class: 2,000 scans of 2000 sq.", RepeatedDcScans(2000, 2000, 2000)},
        {"JPEG class: 44,000 scans of 15000 sq.", RepeatedDcScans(15000, 15000, 44'000)},
        {"JPEG class: arithmetic, 13500 sq.", RepeatedDcScans(13500, 13500, 32, true)},
    };
    for (const auto& flood : scanFloods) {
        const QString path = save("flood.jpg", flood.bytes);
        for (const char* scale : {"1/8", "1/1"}) {
            const QByteArray name = "  djpeg -maxscans 1000 -scale " + QByteArray(scale);
            RunAnchor(name.constData(), flood.bytes.size(), {QStringLiteral("-scale"), QString::fromLatin1(scale), path});
        }
        for (int scale : {1, 8}) {
            const QByteArray name = QByteArray(flood.name) + (scale == 1 ? ", 1/8" : ", full");
            RunInChild(name.constData(), flood.bytes.size(), [&] {
                kv::TJPEGImage jpeg;
                QString error;
                if (!jpeg.LoadFromBytes(flood.bytes, &error)) return error;
                jpeg.SetScale(scale);
                return Outcome(!jpeg.ToImage(&error).isNull(), error);
            });
        }
    }

    // The JPEG guard's bombs behind what libjpeg steps over to reach them: a comment of length 0
    // or APP0 of length 1 before 2,000 empty scans claiming 6000 x 6000, and a stray byte before
    // 20 KB claiming 15500 x 15500. Each as a person meets it, under a .jpg name: its thumbnail,
    // its preview and the quick viewer, beside djpeg (with its scan limit) on the same bytes.
    const QByteArray scanBomb = RepeatedDcScans(6000, 6000, 2000);
    const struct {
        const char* name;
        QByteArray bytes;
    } guardBombs[] = {
        {"comment of length 0, 6000 sq.", kv::test::WithBytesAfterStart(scanBomb, QByteArray("\xFF\xFE\x00\x00", 4))},
        {"APP0 of length 1, 6000 sq.", kv::test::WithBytesAfterStart(scanBomb, QByteArray("\xFF\xE0\x00\x01", 4))},
        {"stray byte, 15500 sq.", kv::test::WithBytesAfterStart(kv::test::NoiseClaiming(15500, 15500), QByteArray(1, '\0'))},
    };
    for (const auto& bomb : guardBombs) {
        const QString path = save("guarded.jpg", bomb.bytes);
        const QByteArray prefix = QByteArray("JPEG guard: ") + bomb.name;
        RunAnchor(("  djpeg -maxscans 1000, " + QByteArray(bomb.name)).constData(), bomb.bytes.size(), {path});
        RunInChild((prefix + ", thumbnail").constData(), bomb.bytes.size(), [&] {
            kv::explorer::TGXThumbRenderer renderer;
            renderer.RenderThumb(path, kv::shell::ItemIdList());
            return renderer.LastOutcome == kv::explorer::TGXThumbRenderer::Outcome::Decoded ? QStringLiteral("decoded")
                                                                                           : renderer.LastError;
        });
        RunInChild((prefix + ", preview").constData(), bomb.bytes.size(), [&] {
            kv::viewer::PreviewRequest request;
            request.path = path;
            request.paneWidth = 800;
            request.paneHeight = 600;
            const kv::viewer::PreviewResult result = kv::viewer::DecodePreview(request, {}, [](const int&) {});
            return Outcome(result.error.isEmpty(), result.error);
        });
        RunInChild((prefix + ", quick viewer").constData(), bomb.bytes.size(), [&] {
            kv::rerozed::DisplayPicture picture;
            QString error;
            const bool ok = kv::rerozed::LoadDisplayPicture(path, [](QSize) { return QSize(1600, 1200); }, &picture, &error);
            return Outcome(ok, error);
        });
    }
    int exitCode = 0;
    HostilePictureRows([&](const char* name, const QByteArray& bytes) { return save(name, bytes); }, &exitCode);
    return exitCode;
}
