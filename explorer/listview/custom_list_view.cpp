/*
 * Two item views sit in a stacked layout: an icon view for the icon, list and thumbnail looks, and
 * a report view with a header. ShowReport shows one of them and moves focus along. Painting is
 * hooked through an event filter on both viewports: the tiled background is drawn before the view
 * paints its rows, and a queued call runs the post-paint hook afterward. Header clicks run
 * ColClick, which emits columnClick and then calls SetSortColumn. Sort changes reach the header
 * arrows through UpdateSortArrows.
 */
#include "explorer/listview/custom_list_view.h"

#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>

namespace kv::explorer {

TGXCustomListView::TGXCustomListView(QWidget* parent)
    : QWidget(parent), m_stack(new QStackedLayout(this)), m_iconView(new ExplorerIconView(this)),
      m_reportView(new ExplorerReportView(this)) {
    m_iconView->setObjectName(QStringLiteral("iconView"));
    m_reportView->setObjectName(QStringLiteral("reportView"));
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->addWidget(m_iconView);
    m_stack->addWidget(m_reportView);
    // The report view stays a flat list and does no sorting of its own; the header only shows the
    // arrow this class sets and reports clicks.
    m_reportView->setRootIsDecorated(false);
    m_reportView->setUniformRowHeights(true);
    m_reportView->setItemsExpandable(false);
    m_reportView->setSortingEnabled(false);
    m_reportView->header()->setSectionsClickable(true);
    m_reportView->header()->setSortIndicatorShown(true);
    connect(m_reportView->header(), &QHeaderView::sectionClicked, this, [this](int column) { ColClick(column); });
    // Rows are painted on the viewports, so those are what the filter watches.
    m_iconView->viewport()->installEventFilter(this);
    m_reportView->viewport()->installEventFilter(this);
    // Focus given to the list goes to the view that shows it.
    setFocusProxy(m_iconView);
}

QAbstractItemView* TGXCustomListView::CurrentView() const {
    return ReportStyle() ? static_cast<QAbstractItemView*>(m_reportView) : m_iconView;
}

void TGXCustomListView::ShowReport(bool report) {
    QAbstractItemView* target = report ? static_cast<QAbstractItemView*>(m_reportView) : m_iconView;
    // Focus moves to the newly shown view only if the old one had it.
    const bool hadFocus = CurrentView()->hasFocus();
    m_stack->setCurrentWidget(target);
    setFocusProxy(target);
    if (hadFocus) target->setFocus();
}

void TGXCustomListView::SetBackground(const QImage& picture) {
    m_background = picture;
    m_iconView->viewport()->update();
    m_reportView->viewport()->update();
}

void TGXCustomListView::SetScrollBarStyle(TGXScrollBarStyle style) {
    if (style == m_scrollBarStyle) return;
    m_scrollBarStyle = style;
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(m_iconView), static_cast<QAbstractItemView*>(m_reportView)}) {
        // ssNone turns both bars off. ssFlat keeps them as needed and gives them the flat style
        // sheet, and any other style clears that sheet.
        const Qt::ScrollBarPolicy policy = style == ssNone ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
        view->setHorizontalScrollBarPolicy(policy);
        view->setVerticalScrollBarPolicy(policy);
        const QString flat = QStringLiteral(
            "QScrollBar { border: none; background: palette(base); }"
            "QScrollBar::handle { background: palette(mid); border: none; }"
            "QScrollBar::add-line, QScrollBar::sub-line { border: none; background: none; width: 0px; height: 0px; }");
        view->horizontalScrollBar()->setStyleSheet(style == ssFlat ? flat : QString());
        view->verticalScrollBar()->setStyleSheet(style == ssFlat ? flat : QString());
    }
}

void TGXCustomListView::ColClick(int column) {
    emit columnClick(column);
    SetSortColumn(column);
}

void TGXCustomListView::SetSortColumn(int column) {
    // A new column keeps the current direction; the same column again flips it, except while
    // m_loading is set.
    if (column != m_sortColumn) {
        m_sortColumn = column;
        UpdateSortArrows();
    } else if (!m_loading) {
        // A second click on the same header reverses the order.
        SetSortDirection(m_sortDirection == sdAsc ? sdDesc : sdAsc);
    }
}

void TGXCustomListView::SetSortDirection(TGXSortDirection direction) {
    if (direction == m_sortDirection) return;
    m_sortDirection = direction;
    UpdateSortArrows();
}

void TGXCustomListView::UpdateSortArrows() {
    // Ascending shows the up arrow on the sort column.
    m_reportView->header()->setSortIndicator(m_sortColumn, m_sortDirection == sdAsc ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void TGXCustomListView::TileBackground(QAbstractItemView* view, QPainter& painter, int height) {
    // A null picture or a viewport without height paints nothing.
    if (height <= 0 || m_background.isNull()) return;
    const int width = view->viewport()->width();
    // The fill covers what the tiles leave, such as a strip above the first row when that row
    // starts below the top.
    painter.fillRect(QRect(0, 0, width, height), palette().color(QPalette::Button));
    QPoint origin(0, 0);
    if (view->model() && view->model()->rowCount() > 0) {
        origin = view->visualRect(view->model()->index(0, 0)).topLeft();
        // Tiles follow the first row's top-left corner, so the picture scrolls with the rows; a
        // positive x is moved to 0 so no strip is left bare at the left edge.
        if (origin.x() > 0) origin.setX(0);
    }
    const int tileW = m_background.width(), tileH = m_background.height();
    painter.save();
    painter.setClipRect(QRect(0, 0, width, height));
    // Start at the origin, but skip whole tiles above the visible area.
    int y = origin.y();
    // Example: with the first row at y = -250 and 100-pixel tiles, 200 is added, so drawing starts
    // at -50 and covers the top.
    if (y < 0) y += ((-y) / tileH) * tileH;
    for (; y < height; y += tileH)
        for (int x = origin.x(); x < width; x += tileW) painter.drawImage(QPoint(x, y), m_background);
    painter.restore();
}

void TGXCustomListView::PaintBackground(QAbstractItemView* view, QPainter& painter) {
    TileBackground(view, painter, view->viewport()->height());
}

bool TGXCustomListView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint) {
        QAbstractItemView* view = watched == m_iconView->viewport() ? static_cast<QAbstractItemView*>(m_iconView)
                                  : watched == m_reportView->viewport() ? static_cast<QAbstractItemView*>(m_reportView)
                                                                        : nullptr;
        if (view) {
            ViewportAboutToPaint(view);
            if (!m_background.isNull()) {
                QPainter painter(view->viewport());
                PaintBackground(view, painter);
            }
            // The view paints its rows next; the post-paint step follows once it is done.
            QMetaObject::invokeMethod(this, [this, view] { ViewportPainted(view); }, Qt::QueuedConnection);
            return false;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace kv::explorer
