// Builds a flyer of 100 large JPEG pictures (4000 x 3000) with the flyer dialog's default
// choices, downscaling to "800*600" and re-encoding at quality 70, and prints the time taken.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <cstdio>

#include "flyer/writer/flyer.h"
#include "platform/win/message_dialog.h"
#include "platform/win/process_memory.h"
#include "platform/win/program_folder.h"

namespace {

class BenchDialog : public kv::flyer::FlyerHost {
public:
    void SetCaption(const QString&) override {}
    QString FlyerName() const override { return QStringLiteral("Bench"); }
    QWidget* Window() const override { return nullptr; }
};

QImage Photo(int width, int height, int seed) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = qRgb((x * 7 + seed * 31) & 0xFF, (y * 5 + x / 3) & 0xFF, ((x ^ y) + seed) & 0xFF);
    }
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    kv::PrepareProcessMemory();  // as the programs that host the writer do first
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kv::RecordingMessageDialogService messages;  // the closing notice answers itself
    kv::ScopedMessageDialogService scopedMessages(messages);
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("program"));
    const QString pictures = dir.filePath(QStringLiteral("pictures"));
    QDir().mkpath(program);
    QDir().mkpath(pictures);
    kv::SetProgramFolderOverride(program);
    {
        QFile stub(QDir(program).filePath(QStringLiteral("Rivuz.dat")));
        if (!stub.open(QIODevice::WriteOnly)) return 1;
        stub.write(QByteArray(1 << 20, 'S'));
    }

    constexpr int kPictures = 100;
    constexpr int kDistinct = 4;
    for (int i = 0; i < kDistinct; ++i)
        Photo(4000, 3000, i).save(QDir(pictures).filePath(QStringLiteral("src%1.jpg").arg(i)), "JPEG", 92);
    BenchDialog dialog;
    kv::flyer::TFlyer flyer(&dialog);
    for (int i = 0; i < kPictures; ++i) {
        const QString path = QDir(pictures).filePath(QStringLiteral("photo%1.JPG").arg(i, 3, 10, QLatin1Char('0')));
        QFile::copy(QDir(pictures).filePath(QStringLiteral("src%1.jpg").arg(i % kDistinct)), path);
        flyer.AddFile(path);
    }
    flyer.SetMaxSize(800, 600);
    flyer.SetQuality(70);
    flyer.SetOutputFile(dir.filePath(QStringLiteral("Bench")));

    QElapsedTimer timer;
    timer.start();
    const HRESULT result = flyer.Build(0);
    const qint64 ms = timer.elapsed();
    std::printf("flyer of %d pictures 4000x3000 -> 800*600, quality 70: %lld ms (%.1f ms per picture), %lld bytes, result %d\n",
                kPictures, static_cast<long long>(ms), double(ms) / kPictures,
                static_cast<long long>(QFileInfo(flyer.GetOutputFile()).size()), int(result));
    return result == S_OK ? 0 : 1;
}
