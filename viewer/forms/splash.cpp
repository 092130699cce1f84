#include "viewer/forms/splash.h"

#include <QCloseEvent>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include "platform/graphics/jpeg_image.h"

// The resources live in a static library: they are registered on first use.
static void InitViewerResources() { Q_INIT_RESOURCE(viewer); }

namespace kv::viewer {

TSplash::TSplash(QWidget* parent) : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("TSplash"));
    Timer.setInterval(kIntervalMs);
    Timer.setSingleShot(true);  // it fires once
}

void TSplash::SetImage(const QImage& picture) {
    Image = picture;
    if (!Timer.isActive()) Timer.start();
    update();
}

void TSplash::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, Image);
}

void TSplash::FormClick() {
    if (!AboutMode) return;
    Timer.stop();
    close();
}

void TSplash::mousePressEvent(QMouseEvent*) { FormClick(); }
void TSplash::keyPressEvent(QKeyEvent*) { FormClick(); }

void TSplash::closeEvent(QCloseEvent* event) {
    if (CanClose()) {
        QDialog::closeEvent(event);
    } else {
        event->ignore();
    }
}

void TSplash::reject() {
    if (CanClose()) QDialog::reject();
}

QImage SplashPicture(QString* error) {
    InitViewerResources();
    QFile resource(QStringLiteral(":/viewer/splash.jpg"));
    if (!resource.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("The splash picture is missing from the program's resources.");
        return {};
    }
    TJPEGImage jpeg;
    if (!jpeg.LoadFromBytes(resource.readAll(), error)) return {};
    return jpeg.ToImage(error);
}

void ShowSplash(TSplash& splash, bool aboutMode) {
    const QImage picture = SplashPicture();
    const QSize size = picture.isNull() ? QSize(400, 300) : picture.size();
    splash.setFixedSize(size);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        splash.move(screen->availableGeometry().center() - QPoint(size.width() / 2, size.height() / 2));
    splash.SetImage(picture);
    splash.AboutMode = aboutMode;
    if (aboutMode) {
        splash.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
        splash.exec();
    } else {
        splash.show();
        splash.raise();
        splash.SetImage(picture);  // the timer keeps running from the first assignment
    }
}

}  // namespace kv::viewer
