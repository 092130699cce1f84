#include "explorer/pathcombo/path_combo_item_delegate.h"

namespace kv::explorer {

void PathComboItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    QStyleOptionViewItem indented = option;
    // The selection highlight spans the row; only the icon and name move right.
    const int indent = index.data(kLevelRole).toInt() * kIndentPerLevel + 2;
    QStyledItemDelegate::paint(painter, option, QModelIndex());
    indented.rect.adjust(indent, 0, 0, 0);
    indented.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, indented, index);
}

QSize PathComboItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.rwidth() += index.data(kLevelRole).toInt() * kIndentPerLevel + 2;
    return size;
}

}  // namespace kv::explorer
