#include "rerozed/forms/picture_view.h"

#include <QPainter>
#include <QWidget>

#include "platform/graphics/gif_animation.h"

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
    connect(&m_frameTimer, &QTimer::timeout, this, [this] {
        if (!m_animation) return;
        m_animation->advance();
        showFrame();
    });
}

void PictureView::setPicture(const QImage& image) {
    m_frameTimer.stop();
    m_animation.reset();
    m_canvas->image = image;
    setFitMode(m_fit);
    m_canvas->update();
}

void PictureView::setAnimation(std::shared_ptr<GifAnimation> animation, const QImage& still) {
    if (!animation) {
        setPicture(still);
        return;
    }
    m_frameTimer.stop();
    m_animation = std::move(animation);
    showFrame();
    setFitMode(m_fit);
}

void PictureView::showFrame() {
    m_canvas->image = m_animation->frame();
    m_canvas->update();
    // Browsers treat delays under 20 ms as 100 ms; pictures are made for that.
    const int delay = m_animation->delay();
    m_frameTimer.start(delay < 20 ? 100 : delay);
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
