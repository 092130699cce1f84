/*
 * Paints each entry in two passes. The first draws the full-width row and its selection, with the
 * text and icon removed. The second draws the icon and text shifted right by level × 12 + 2
 * pixels; level 2 gives 26. sizeHint widens each row by the same amount.
 */
#include "explorer/pathcombo/path_combo_item_delegate.h"

#include <QApplication>
#include <QPainter>

namespace kv::explorer {

void PathComboItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    QStyle* style = item.widget ? item.widget->style() : QApplication::style();
    // The selection highlight spans the row; only the icon and the name move right.
    QStyleOptionViewItem row = item;
    row.text.clear();
    row.icon = QIcon();
    // The feature flags are cleared as well, so the style draws no text or icon in the first pass.
    row.features &= ~(QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration);
    style->drawControl(QStyle::CE_ItemViewItem, &row, painter, item.widget);
    item.rect.adjust(index.data(kLevelRole).toInt() * kIndentPerLevel + 2, 0, 0, 0);
    // Focus is cleared in the second pass, so no focus frame is drawn around the shifted part
    // alone.
    item.state &= ~QStyle::State_HasFocus;
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);
}

QSize PathComboItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.rwidth() += index.data(kLevelRole).toInt() * kIndentPerLevel + 2;
    return size;
}

}  // namespace kv::explorer
