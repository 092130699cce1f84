/*
 * Adapts Qt's standard item drawing to the explorer list. initStyleOption shapes each cell from
 * the view's current style and the model's custom roles. paint draws the cell, half transparent
 * when the row is cut, then has the view draw the overlay over the icon rectangle. sizeHint hands
 * back the view's cell size. Every decision reads the view through m_view, so a style change in
 * the view shows on the next paint without the delegate keeping state of its own.
 */
#include "explorer/listview/explorer_item_delegate.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>

#include "explorer/listview/explorer_list_model.h"
#include "explorer/listview/explorer_list_view.h"

namespace kv::explorer {

// The view is both the Qt parent, which deletes the delegate with it, and the source of the style,
// sizes and colours read on every paint.
ExplorerItemDelegate::ExplorerItemDelegate(TGXExplorerListView* view) : QStyledItemDelegate(view), m_view(view) {}

void ExplorerItemDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    const TGXViewStyle style = m_view->ViewStyleEx();
    // In the icon and thumbnail styles the caption sits under the picture and may wrap onto more
    // lines.
    if (index.column() == 0 && (style == gvsIcon || style == gvsThumb)) {
        option->decorationPosition = QStyleOptionViewItem::Top;
        option->displayAlignment = Qt::AlignHCenter | Qt::AlignTop;
        option->features |= QStyleOptionViewItem::WrapText;
        // Thumbnails take the view's thumbnail size; plain icons in the icon style are 32 by 32.
        if (style == gvsThumb) option->decorationSize = QSize(m_view->ThumbWidth(), m_view->ThumbHeight());
        else option->decorationSize = QSize(32, 32);
    } else if (index.column() == 0) {
        // The other styles draw a 16-pixel icon beside the caption; columns after the first keep
        // Qt's defaults.
        option->decorationSize = QSize(16, 16);
    }
    // Icons are drawn from the theme's picture for the screen's device pixels: a large icon on a
    // 2x screen from its 64-pixel file, not its 32-pixel one enlarged.
    const qreal ratio = option->widget ? option->widget->devicePixelRatioF() : 1.0;
    // Thumbnails are left as the model gives them. The pixmap is asked for at the decoration
    // width, so a 32-pixel icon on a ratio-2 screen is cached under size 32 and ratio 200.
    if (index.column() == 0 && style != gvsThumb && ratio != 1.0 && (option->features & QStyleOptionViewItem::HasDecoration)) {
        const int size = option->decorationSize.width();
        option->icon = QIcon(m_view->Model()->IconPixmap(index.data(ExplorerListModel::IconIndexRole).toInt(), size, ratio));
    }
    // A drop target is drawn exactly as a selected row, and this must come first because the next
    // check keeps the compressed colour off selected rows.
    if (index.data(ExplorerListModel::DropHighlightRole).toBool()) option->state |= QStyle::State_Selected;
    if (index.data(ExplorerListModel::CompressedRole).toBool() && !(option->state & QStyle::State_Selected))
        option->palette.setColor(QPalette::Text, m_view->CompressedColor());
}

// The cut flag is read before save() so that the reduced opacity stays between save and restore.
void ExplorerItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const bool cut = index.data(ExplorerListModel::CutRole).toBool();
    painter->save();
    if (cut) painter->setOpacity(0.5);
    QStyledItemDelegate::paint(painter, option, index);
    painter->restore();
    // An overlay index below zero means there is none. The option is rebuilt through
    // initStyleOption so the decoration rectangle matches the one just painted, including its top
    // placement in the icon styles. The overlay is drawn after restore, so it stays fully opaque
    // even on a cut row.
    if (index.column() == 0 && m_view->ShowImages() && index.data(ExplorerListModel::OverlayRole).toInt() >= 0) {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        const QRect icon = style->subElementRect(QStyle::SE_ItemViewItemDecoration, &opt, widget);
        m_view->DrawItemOverlay(*painter, index.row(), icon);
    }
}

QSize ExplorerItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // Uniform rows: the size never depends on a row's text, so nothing is fetched to measure it.
    Q_UNUSED(index);
    // CellSize gives width 0 in the report style, so report rows take the option's full width
    // instead.
    const QSize cell = m_view->CellSize();
    if (option.widget == m_view->ReportView() || m_view->ViewStyleEx() == gvsReport)
        return QSize(option.rect.width(), cell.height());
    return cell;
}

}  // namespace kv::explorer
