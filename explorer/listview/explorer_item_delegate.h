#pragma once
#include <QStyledItemDelegate>

namespace kv::explorer {

class TGXExplorerListView;

// Draws a row: ghosted when cut, highlighted as drop target, the compressed colour for
// compressed items that are not selected, icons above the caption in the icon styles.
class ExplorerItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit ExplorerItemDelegate(TGXExplorerListView* view);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    TGXExplorerListView* m_view;
};

}  // namespace kv::explorer
