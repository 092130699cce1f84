#pragma once
// Draws the path combo box's list entries indented by their level.
#include <QStyledItemDelegate>

namespace kv::explorer {

class PathComboItemDelegate : public QStyledItemDelegate {
public:
    static constexpr int kLevelRole = Qt::UserRole + 1;
    static constexpr int kIndentPerLevel = 12;
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace kv::explorer
