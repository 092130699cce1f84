#pragma once
// The pictures shown under the cursor while a view drags: one item's own cell, or for several
// items a stack of paper with "N objects" beside it.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPixmap>

class QAbstractItemView;
class QModelIndex;

namespace kv::explorer {

// "N objects".
QString DragCaption(int count);
// 16 x 16: three overlapping white sheets with black outlines and grey shading, transparent
// around them.
QImage PaperStackIcon();
// The paper stack at the top left and the caption beside it, drawn from x 18 and centred
// vertically; as high as the font's line when that exceeds 16, as wide as the caption plus 20.
QImage MultiItemDragImage(int count, const QFont& font, const QColor& textColor);
// The item as its view draws it (icon and label, unselected) on a transparent ground, as high
// as its cell and as wide as what was drawn; null for an invalid index.
QImage ItemCellDragImage(const QAbstractItemView& view, const QModelIndex& index);

}  // namespace kv::explorer
