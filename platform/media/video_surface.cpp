#include "platform/media/video_surface.h"

#include <QPainter>
#include <QVideoSink>

namespace kv::media {

VideoSurface::VideoSurface(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("oVidDisplay"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void VideoSurface::Follow(QVideoSink* sink) {
    if (sink == m_sink) return;
    disconnect(m_frames);
    m_sink = sink;
    if (sink) {
        // The backend hands frames over from its own thread; they are painted on this one.
        m_frames = connect(sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
            m_frame = frame;
            update();
        }, Qt::QueuedConnection);
    }
    Clear();
}

void VideoSurface::Clear() {
    m_frame = QVideoFrame();
    update();
}

void VideoSurface::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (!m_frame.isValid()) return;
    const QImage picture = m_frame.toImage();
    if (picture.isNull()) return;
    QRect target(QPoint(), picture.size().scaled(size(), Qt::KeepAspectRatio));
    target.moveCenter(rect().center());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, picture);
}

}  // namespace kv::media
