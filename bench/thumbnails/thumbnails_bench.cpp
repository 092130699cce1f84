// Thumbnails of a folder of camera-like photos (60 progressive JPEGs of 3000 x 2000, made here:
// smooth gradients, soft shapes and sensor-like grain, quality 92), through the list view's own
// worker in thumbnail style, as a user sees them: cold (empty cache), warm (every entry cached),
// and `vipsthumbnail -s 150x150` (one process) over the same files in the same run. The renderer
// alone on one thread is shown for comparison. Each figure is the best of three runs.
// Goals: cold / vipsthumbnail <= 0.5, cold / warm >= 20.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QEventLoop>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cstdio>

#include "explorer/listview/explorer_list_view.h"
#include "explorer/listview/thumb_thread.h"
#include "explorer/thumbnails/thumb_renderer.h"
#include "explorer/thumbnails/thumbnail_source.h"
#include "platform/shell/shell_common.h"
#include "platform/win/process_memory.h"
#include "platform/win/program_folder.h"

namespace {

constexpr int kPictures = 60;
constexpr int kWidth = 3000;
constexpr int kHeight = 2000;
constexpr int kRuns = 3;

QImage Photo(int seed) {
    QRandomGenerator random(quint32(seed * 7919 + 17));
    auto colour = [&] { return QColor(random.bounded(256), random.bounded(256), random.bounded(256)); };
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient sky(0, 0, 0, kHeight);
        sky.setColorAt(0, colour());
        sky.setColorAt(0.6, colour());
        sky.setColorAt(1, colour());
        painter.fillRect(image.rect(), sky);
        painter.setPen(Qt::NoPen);
        for (int i = 0; i < 25; ++i) {
            const QPointF centre(random.bounded(kWidth), random.bounded(kHeight));
            const double radius = 100 + random.bounded(900);
            QRadialGradient blob(centre, radius);
            blob.setColorAt(0, colour());
            QColor edge = colour();
            edge.setAlpha(0);
            blob.setColorAt(1, edge);
            painter.setBrush(blob);
            painter.drawEllipse(centre, radius, radius * (0.4 + random.bounded(1.2)));
        }
    }
    // Grain, as a camera sensor leaves it: what makes real photographs expensive to decode.
    quint32 state = quint32(seed) * 2654435761u + 1;
    for (int y = 0; y < kHeight; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kWidth; ++x) {
            state = state * 1664525u + 1013904223u;
            const int n = int((state >> 24) & 0x1F) - 16;
            const QRgb p = line[x];
            line[x] = qRgb(std::clamp(qRed(p) + n, 0, 255), std::clamp(qGreen(p) + n, 0, 255),
                           std::clamp(qBlue(p) + n, 0, 255));
        }
    }
    return image;
}

QStringList MakePictures(const QString& folder) {
    QDir().mkpath(folder);
    QStringList paths;
    qint64 bytes = 0;
    for (int i = 0; i < kPictures; ++i) {
        const QString path = QDir(folder).filePath(QStringLiteral("photo%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
        if (!QFileInfo::exists(path)) {
            // Cameras and photo editors often write progressive files: the costly kind to decode.
            QImageWriter writer(path, "jpeg");
            writer.setQuality(92);
            writer.setProgressiveScanWrite(true);
            if (!writer.write(Photo(i))) return {};
        }
        bytes += QFileInfo(path).size();
        paths << path;
    }
    std::printf("pictures: %d progressive JPEGs of %d x %d in %s, %.1f MB on average\n", kPictures, kWidth, kHeight,
                qPrintable(folder), bytes / 1e6 / kPictures);
    return paths;
}

// The whole folder through a list view in thumbnail style: every row fetched and queued, the
// worker started, the time until the last cell has reached its row.
double ListViewAll(const QString& folder, int* delivered) {
    kv::explorer::TGXExplorerListView view;
    view.SetThumbnailSource(std::make_shared<kv::explorer::TGXThumbnailSource>());
    view.SetViewStyleEx(kv::explorer::gvsThumb);
    view.SetDirectory(folder);
    *delivered = 0;
    QObject::connect(&view.ItemList(), &kv::explorer::TGXItemDataList::thumbnailDelivered, [&](int) { ++*delivered; });
    QElapsedTimer timer;
    timer.start();
    view.FetchRange(0, view.ItemList().Count() - 1);
    view.ItemList().StartThumbnailThread();
    // An event loop that sleeps until the next cell arrives, as the program's own does. (Looping on
    // processEvents with a time limit never sleeps: it keeps a core busy that the worker and its
    // decoders need.)
    QEventLoop loop;
    QObject::connect(&view.ItemList(), &kv::explorer::TGXItemDataList::thumbnailDelivered, &loop, [&](int) {
        if (*delivered >= view.ItemList().Count()) loop.quit();
    });
    QTimer::singleShot(600000, &loop, &QEventLoop::quit);
    loop.exec();
    return timer.nsecsElapsed() / 1e6;
}

double RenderAll(const QStringList& paths, const QList<kv::shell::ItemIdList>& pidls, int* decoded, int* hits) {
    kv::explorer::TGXThumbRenderer renderer;
    *decoded = *hits = 0;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < paths.size(); ++i) {
        renderer.RenderCell(paths[i], pidls[i], QSize(60, 80));
        if (renderer.LastOutcome == kv::explorer::TGXThumbRenderer::Outcome::Decoded) ++*decoded;
        if (renderer.LastOutcome == kv::explorer::TGXThumbRenderer::Outcome::CacheHit) ++*hits;
    }
    return timer.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    kv::PrepareProcessMemory();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString root = QDir::tempPath() + QStringLiteral("/kv-thumbnails-bench");
    const QString pictures = root + QStringLiteral("/pictures-%1x%2-progressive").arg(kWidth).arg(kHeight);
    const QStringList paths = MakePictures(pictures);
    if (paths.size() != kPictures) {
        std::fprintf(stderr, "cannot write the pictures under %s\n", qPrintable(root));
        return 1;
    }
    QList<kv::shell::ItemIdList> pidls;
    for (const QString& path : paths) {
        kv::shell::ItemIdList pidl;
        kv::shell::GetPIDLFromPath(0, path, pidl);
        pidls << pidl;
    }
    const QString program = root + QStringLiteral("/program");
    QDir().mkpath(program);
    kv::SetProgramFolderOverride(program);

    const QString log = root + QStringLiteral("/log");
    QDir().mkpath(log);
    QDir::setCurrent(log);  // the worker's trace log goes here

    double single = 1e300, cold = 1e300, warm = 1e300;
    int decoded = 0, hits = 0, delivered = 0;
    for (int run = 0; run < kRuns; ++run) {
        QDir(program + QStringLiteral("/Thumbnails")).removeRecursively();
        single = std::min(single, RenderAll(paths, pidls, &decoded, &hits));
        if (decoded != kPictures) {
            std::fprintf(stderr, "one-thread cold run decoded %d of %d pictures\n", decoded, kPictures);
            return 1;
        }
        QDir(program + QStringLiteral("/Thumbnails")).removeRecursively();
        cold = std::min(cold, ListViewAll(pictures, &delivered));
        if (delivered != kPictures) {
            std::fprintf(stderr, "cold run delivered %d of %d cells\n", delivered, kPictures);
            return 1;
        }
        warm = std::min(warm, ListViewAll(pictures, &delivered));
        if (delivered != kPictures) {
            std::fprintf(stderr, "warm run delivered %d of %d cells\n", delivered, kPictures);
            return 1;
        }
    }
    // The warm run must have been served from the cache.
    RenderAll(paths, pidls, &decoded, &hits);
    if (hits != kPictures) {
        std::fprintf(stderr, "warm run found %d of %d in the cache\n", hits, kPictures);
        return 1;
    }
    std::printf("decode threads: %d\n", kv::explorer::TGXThumbThread::DecodePool().maxThreadCount());
    std::printf("renderer alone, one thread, cold: %8.1f ms  (%.1f ms a picture)\n", single, single / kPictures);
    std::printf("list view cold (empty cache):     %8.1f ms  (%.1f ms a picture)\n", cold, cold / kPictures);
    std::printf("list view warm (full cache):      %8.1f ms  (%.2f ms a picture)\n", warm, warm / kPictures);
    std::printf("cold / warm:                      %8.1f   (goal >= 20)\n", cold / warm);

    const QString vips = QStandardPaths::findExecutable(QStringLiteral("vipsthumbnail"));
    if (vips.isEmpty()) {
        std::printf("vipsthumbnail: not installed, comparison skipped (make bench installs libvips-tools)\n");
        return 0;
    }
    const QString out = root + QStringLiteral("/vips");
    double vipsTime = 1e300;
    for (int run = 0; run < kRuns; ++run) {
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        QProcess process;
        QElapsedTimer timer;
        timer.start();
        process.start(vips, QStringList{QStringLiteral("-s"), QStringLiteral("150x150"), QStringLiteral("-o"),
                                        out + QStringLiteral("/%s.jpg")} + paths);
        if (!process.waitForFinished(-1) || process.exitCode() != 0) {
            std::fprintf(stderr, "vipsthumbnail failed: %s\n", process.readAllStandardError().constData());
            return 1;
        }
        vipsTime = std::min(vipsTime, timer.nsecsElapsed() / 1e6);
    }
    std::printf("vipsthumbnail -s 150x150: %8.1f ms  (%.1f ms a picture)\n", vipsTime, vipsTime / kPictures);
    std::printf("cold / vipsthumbnail:     %8.2f   (goal <= 0.5)\n", cold / vipsTime);
    return 0;
}
