// The conversion wizard's run downscaling 100 photos of 4000 x 3000 to 1024 x 768 JPEG, against
// vipsthumbnail on the same files in the same run (when it is installed).
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

#include "platform/graphics/jpeg_image.h"
#include "viewer/convert/conversion_run.h"

namespace {

constexpr int kPhotos = 100;

// A photo-like picture: gradients, shapes and fine noise, so the encoder has real detail to keep.
QByteArray MakePhoto(int seed) {
    QImage picture(4000, 3000, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient sky(0, 0, 4000, 3000);
    sky.setColorAt(0, QColor::fromHsv((seed * 37) % 360, 120, 230));
    sky.setColorAt(1, QColor::fromHsv((seed * 37 + 120) % 360, 200, 90));
    painter.fillRect(picture.rect(), sky);
    for (int i = 0; i < 40; ++i) {
        painter.setBrush(QColor::fromHsv((seed * 13 + i * 29) % 360, 180, 200));
        painter.drawEllipse((i * 397 + seed * 71) % 3800, (i * 211 + seed * 53) % 2800, 150 + i * 7, 120 + i * 5);
    }
    painter.end();
    quint32 state = 2463534242u + quint32(seed);
    for (int y = 0; y < picture.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            const int n = int(state & 15) - 8;
            const QRgb p = row[x];
            row[x] = qRgb(qBound(0, qRed(p) + n, 255), qBound(0, qGreen(p) + n, 255), qBound(0, qBlue(p) + n, 255));
        }
    }
    return kv::TJPEGImage::Encode(picture, 90);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString photos = dir.filePath("photos"), ours = dir.filePath("ours"), vips = dir.filePath("vips");
    for (const QString& folder : {photos, ours, vips}) QDir().mkpath(folder);
    QStringList files;
    for (int i = 0; i < kPhotos; ++i) {
        const QString path = QStringLiteral("%1/IMG_%2.jpg").arg(photos).arg(1000 + i);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(MakePhoto(i)) < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        files << path;
    }

    kv::viewer::ConversionOptions options;
    options.downscale = true;
    options.boxWidth = QStringLiteral("1024");
    options.boxHeight = QStringLiteral("768");
    options.type = kv::viewer::kTypeJpg;
    options.destinationFolder = ours;
    options.promptOverwrite = false;
    kv::viewer::ConversionRun run(files, options);
    bool finished = false, succeeded = false;
    run.onFinished = [&](bool ok) {
        finished = true;
        succeeded = ok;
    };
    QElapsedTimer timer;
    timer.start();
    run.start();
    while (!finished) app.processEvents(QEventLoop::WaitForMoreEvents, 50);
    const double oursMs = timer.nsecsElapsed() / 1e6;
    std::printf("conversion wizard: %d photos 4000x3000 -> 1024x768 JPEG  %8.1f ms  %s  (%d jobs)\n", kPhotos, oursMs,
                succeeded ? "ok" : qPrintable(run.messages().value(0)), std::clamp(QThread::idealThreadCount(), 1, 4));
    const QImage sample(ours + "/IMG_1000.jpg");
    std::printf("  result %dx%d\n", sample.width(), sample.height());

    const QString vipsthumbnail = QStandardPaths::findExecutable("vipsthumbnail");
    if (vipsthumbnail.isEmpty()) {
        std::printf("vipsthumbnail: not installed, no comparison\n");
        return succeeded ? 0 : 1;
    }
    // The output pattern is absolute so that the thumbnails land beside ours, not over the photos.
    QStringList arguments{QStringLiteral("--size"), QStringLiteral("1024x768"), QStringLiteral("-o"),
                          vips + QStringLiteral("/%s.jpg[Q=90]")};
    arguments += files;
    QProcess process;
    timer.restart();
    process.start(vipsthumbnail, arguments);
    process.waitForFinished(-1);
    const double vipsMs = timer.nsecsElapsed() / 1e6;
    std::printf("vipsthumbnail --size 1024x768:                              %8.1f ms  exit %d\n", vipsMs,
                process.exitCode());
    std::printf("ratio ours / vipsthumbnail: %.2f (goal <= 1.5)\n", oursMs / vipsMs);
    return succeeded ? 0 : 1;
}
