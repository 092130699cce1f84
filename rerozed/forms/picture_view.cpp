#include "rerozed/forms/picture_view.h"

#include <QPainter>
#include <QWidget>

namespace kv::rerozed {

// Paints one picture centred, fitted or at its own size.
class PictureCanvas : public QWidget {
public:
    explicit PictureCanvas(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

    QImage image;
    bool fit = true;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        if (image.isNull()) return;
        QSize size = image.size();
        if (fit && (size.width() > width() || size.height() > height())) size.scale(this->size(), Qt::KeepAspectRatio);
        const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, size != image.size());
        painter.drawImage(target, image);
    }
};

PictureView::PictureView(QWidget* parent) : QScrollArea(parent), m_canvas(new PictureCanvas(this)) {
    setFrameShape(QFrame::NoFrame);
    setAlignment(Qt::AlignCenter);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setBackgroundRole(QPalette::Window);
    setAutoFillBackground(true);
    setWidget(m_canvas);
    setFitMode(true);
    m_frameTimer.setSingleShot(true);
    connect(&m_frameTimer, &QTimer::timeout, this, [this] { showFrame((m_frame + 1) % int(m_frames.size())); });
}

void PictureView::setPicture(const QImage& image) {
    m_frameTimer.stop();
    m_frames.clear();
    m_delays.clear();
    m_canvas->image = image;
    setFitMode(m_fit);
    m_canvas->update();
}

void PictureView::setFrames(const QList<QImage>& frames, const QList<int>& delaysMs) {
    m_frames = frames;
    m_delays = delaysMs;
    m_frameTimer.stop();
    if (m_frames.isEmpty()) {
        setPicture(QImage());
        return;
    }
    showFrame(0);
    setFitMode(m_fit);
}

void PictureView::showFrame(int index) {
    m_frame = index;
    m_canvas->image = m_frames.at(index);
    m_canvas->update();
    if (m_frames.size() > 1) {
        // Browsers treat delays under 20 ms as 100 ms; pictures are made for that.
        const int delay = m_delays.value(index, 100);
        m_frameTimer.start(delay < 20 ? 100 : delay);
    }
}

void PictureView::clear() { setPicture(QImage()); }

const QImage& PictureView::picture() const { return m_canvas->image; }

void PictureView::setFitMode(bool fit) {
    m_fit = fit;
    m_canvas->fit = fit;
    setWidgetResizable(fit);
    setHorizontalScrollBarPolicy(fit ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(fit ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    if (!fit) m_canvas->resize(m_canvas->image.size().expandedTo(QSize(1, 1)));
    m_canvas->update();
}

}  // namespace kv::rerozed
