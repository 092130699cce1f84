// A selected 24-megapixel JPEG (6000 x 4000, quality 90, made here) from the selection to a
// painted preview in a 1600 x 1000 pane (shrink to fit), through the preview pane and its loader
// job, against `djpeg -scale 1/4` of the same file in the same run. Best of five runs each.
// Goal: preview / djpeg <= 1.5.
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QProgressBar>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

#include "platform/graphics/jpeg_image.h"
#include "tests/support/wait_until.h"
#include "viewer/forms/preview_pane.h"

namespace {

constexpr int kRuns = 5;

QImage Photo() {
    QImage image(6000, 4000, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, image.height());
    sky.setColorAt(0, QColor(40, 90, 180));
    sky.setColorAt(1, QColor(230, 200, 120));
    painter.fillRect(image.rect(), sky);
    QRandomGenerator random(7);
    for (int i = 0; i < 400; ++i) {
        painter.setBrush(QColor(random.bounded(256), random.bounded(256), random.bounded(256)));
        painter.drawEllipse(QPointF(random.bounded(6000), random.bounded(4000)), 20 + random.bounded(300),
                            20 + random.bounded(300));
    }
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString first = dir.filePath("photo-a.jpg");
    const QString second = dir.filePath("photo-b.jpg");
    {
        const QByteArray bytes = kv::TJPEGImage::Encode(Photo(), 90);
        for (const QString& path : {first, second}) {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                return 1;
            }
        }
    }

    QWidget window;
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* caption = new QLabel(&window);
    caption->setFixedHeight(26);
    auto* details = new QFrame(&window);
    details->setFixedSize(1600, 1000);
    auto* box = new QScrollArea(details);
    box->setFrameShape(QFrame::NoFrame);
    box->setGeometry(0, 0, 1600, 1000);
    auto* picture = new QLabel(box);
    box->setWidget(picture);
    auto* progress = new QProgressBar(&window);
    column->addWidget(caption);
    column->addWidget(details);
    column->addWidget(progress);
    QAction pane, actual, scale, shrink;
    pane.setCheckable(true);
    pane.setChecked(true);
    for (QAction* fit : {&actual, &scale, &shrink}) fit->setCheckable(true);
    bool cancel = false;
    kv::viewer::PreviewPaneParts parts;
    parts.caption = caption;
    parts.details = details;
    parts.scrollBox = box;
    parts.picture = picture;
    parts.progress = progress;
    parts.paneAction = &pane;
    parts.actualSizeAction = &actual;
    parts.scaleAction = &scale;
    parts.shrinkAction = &shrink;
    parts.cancelPreview = &cancel;
    kv::viewer::PreviewPane preview(parts);
    window.show();

    double best = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        const QString path = run % 2 ? second : first;  // a new selection every run
        QElapsedTimer timer;
        timer.start();
        preview.OpenPreview(path);
        if (!kv::test::WaitUntil([&] { return preview.HasPicture() && preview.LastStarted() == path; }, 60000)) {
            std::fprintf(stderr, "the preview did not load: %s\n", qPrintable(preview.LastError()));
            return 1;
        }
        picture->repaint();  // painted, not only decoded
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }

    const QString djpeg = QStandardPaths::findExecutable("djpeg");
    if (djpeg.isEmpty()) {
        std::printf("preview %.1f ms; djpeg not found (libjpeg-turbo-progs), no ratio\n", best);
        return 0;
    }
    double reference = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        QProcess process;
        process.start(djpeg, {"-scale", "1/4", "-outfile", "/dev/null", first});
        if (!process.waitForFinished(60000) || process.exitCode() != 0) {
            std::fprintf(stderr, "djpeg failed\n");
            return 1;
        }
        reference = std::min(reference, timer.nsecsElapsed() / 1e6);
    }
    const QSize shown = picture->pixmap().size();
    std::printf("24 MP JPEG into a 1600x1000 pane: preview %.1f ms (painted %dx%d), djpeg -scale 1/4 %.1f ms, "
                "ratio %.2f (goal <= 1.5)\n",
                best, shown.width(), shown.height(), reference, best / reference);
    return 0;
}
