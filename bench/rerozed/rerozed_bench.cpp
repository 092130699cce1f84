// The quick viewer on 24-megapixel photos: from start to the first painted picture, and Next to
// the painted next picture, against `djpeg -scale 1/4` of the same files in the same run (the
// goal is a ratio of at most 1.5).
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/graphics/jpeg_image.h"
#include "platform/win/message_dialog.h"
#include "rerozed/forms/frm_viewer.h"

namespace {

// Photo-like content: smooth gradients with fine noise, so the JPEG carries real detail.
QByteArray Photo(int width, int height, int seed) {
    QImage image(width, height, QImage::Format_RGB32);
    quint32 noise = 2463534242u + seed;
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            const int n = int(noise & 31) - 16;
            line[x] = qRgb(std::clamp(x * 255 / width + n, 0, 255), std::clamp(y * 255 / height + n, 0, 255),
                           std::clamp((x + y + seed * 40) % 256 + n, 0, 255));
        }
    }
    return kv::TJPEGImage::Encode(image, 90);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kv::RecordingMessageDialogService messages;
    kv::ScopedMessageDialogService scopedMessages(messages);
    QTemporaryDir dir;
    QStringList files;
    for (int i = 0; i < 3; ++i) {
        const QString path = dir.filePath(QStringLiteral("photo%1.jpg").arg(i));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(Photo(6000, 4000, i)) < 0) return 1;
        files << path;
    }
    const QString list = dir.filePath(QStringLiteral("list.txt"));
    {
        QFile file(list);
        if (!file.open(QIODevice::WriteOnly)) return 1;
        for (const QString& path : files) file.write((path + QStringLiteral("\r\n")).toUtf8());
    }

    std::vector<double> startTimes, nextTimes, djpegTimes;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        kv::rerozed::TfrmViewer window;
        window.setScreenSizeForTesting({1920, 1080});
        window.show();
        window.start({QStringLiteral("/RUN"), list, files[0]});
        window.grab();  // paints the picture
        startTimes.push_back(timer.nsecsElapsed() / 1e6);

        timer.restart();
        window.PreviousThumbnailMnuClick(kv::rerozed::TfrmViewer::kNextTag);
        window.grab();
        nextTimes.push_back(timer.nsecsElapsed() / 1e6);
    }
    const QString djpeg = QStandardPaths::findExecutable(QStringLiteral("djpeg"));
    for (int run = 0; run < 5 && !djpeg.isEmpty(); ++run) {
        QElapsedTimer timer;
        timer.start();
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(djpeg, {QStringLiteral("-scale"), QStringLiteral("1/4"), files[1]});
        process.waitForFinished(-1);
        djpegTimes.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::printf("start to first painted 24 MP picture: median %.1f ms\n", Median(startTimes));
    std::printf("Next to painted next picture:         median %.1f ms\n", Median(nextTimes));
    if (djpegTimes.empty()) {
        std::printf("djpeg not found (libjpeg-turbo-progs): no comparison\n");
    } else {
        const double reference = Median(djpegTimes);
        std::printf("djpeg -scale 1/4 of the same file:    median %.1f ms\n", reference);
        std::printf("ratio start/djpeg %.2f, next/djpeg %.2f (goal <= 1.5)\n", Median(startTimes) / reference,
                    Median(nextTimes) / reference);
    }
    return 0;
}
