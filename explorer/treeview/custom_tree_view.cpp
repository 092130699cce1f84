#include "explorer/treeview/custom_tree_view.h"

#include <QPaintEvent>
#include <QPainter>

namespace kv::explorer {

TGXCustomTreeView::TGXCustomTreeView(QWidget* parent) : QTreeView(parent) {}

void TGXCustomTreeView::SetBackground(const QPixmap& picture) {
    m_background = picture;
    // Nodes are painted over the tiles, so only the tree's own colour lets the picture show.
    viewport()->setAutoFillBackground(m_background.isNull());
    viewport()->update();
}

void TGXCustomTreeView::SetScrollBars(bool on) {
    if (m_scrollBars == on) return;
    m_scrollBars = on;
    const Qt::ScrollBarPolicy policy = on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    setHorizontalScrollBarPolicy(policy);
    setVerticalScrollBarPolicy(policy);
}

QPoint TGXCustomTreeView::TileOrigin() const {
    if (!model() || model()->rowCount() == 0) return {0, 0};
    const QRect first = visualRect(model()->index(0, 0));
    // The whole line of the first node: the line starts at the viewport's left edge before scrolling.
    return {std::min(-horizontalOffset(), 0), std::min(first.top(), 0)};
}

void TGXCustomTreeView::paintEvent(QPaintEvent* event) {
    if (!m_background.isNull()) {
        QPainter painter(viewport());
        painter.fillRect(event->rect(), palette().base());
        const QPoint origin = TileOrigin();
        const int w = m_background.width(), h = m_background.height();
        const QRect area = viewport()->rect();
        for (int y = origin.y(); y < area.bottom() + 1; y += h)
            for (int x = origin.x(); x < area.right() + 1; x += w) painter.drawPixmap(x, y, m_background);
    }
    QTreeView::paintEvent(event);
}

}  // namespace kv::explorer
