#pragma once
// Where a video shows: a plain widget that paints the latest frame of a video sink, scaled to fit
// and centred on black. Painted by the widget itself (not through a native child window), so it
// shows on every platform plugin, offscreen included, and in QWidget::grab().
#include <QPointer>
#include <QVideoFrame>
#include <QWidget>

class QVideoSink;

namespace kv::media {

class VideoSurface : public QWidget {
public:
    explicit VideoSurface(QWidget* parent);

    // Frames come from this sink from now on (none: the surface stays black).
    void Follow(QVideoSink* sink);
    bool HasFrame() const { return m_frame.isValid(); }
    // Forgets the frame shown (another file was opened).
    void Clear();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<QVideoSink> m_sink;
    QMetaObject::Connection m_frames;
    QVideoFrame m_frame;  // converted only when painted, so frames nobody sees cost nothing
};

}  // namespace kv::media
