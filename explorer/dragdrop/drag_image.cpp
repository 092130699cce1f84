/*
 * Builds the drag pictures: a hand-drawn 16 x 16 paper stack, a multi-item image that pairs the
 * stack with its count caption, and a single-item image painted by the view's own delegate. The
 * delegate paints onto a transparent image, so untouched pixels keep zero alpha. That lets the
 * cell image be trimmed afterwards to the columns that were actually drawn.
 */
#include "explorer/dragdrop/drag_image.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QFontMetrics>
#include <QPainter>
#include <QStyleOptionViewItem>

namespace kv::explorer {

QString DragCaption(int count) { return QStringLiteral("%1 objects").arg(count); }

QImage PaperStackIcon() {
    QImage icon(16, 16, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    const QColor grey(128, 128, 128);
    // Back to front, each sheet down and to the right of the one behind it.
    for (const QPoint corner : {QPoint(1, 0), QPoint(3, 2), QPoint(5, 4)}) {
        // Sheets are 10 x 12, so the front one at (5, 4) spans x 5 to 14 and y 4 to 15, reaching
        // the icon's bottom row.
        const QRect sheet(corner, QSize(10, 12));
        painter.fillRect(sheet, Qt::white);
        painter.setPen(grey);  // shading along the inner right and bottom edges
        painter.drawLine(sheet.right() - 1, sheet.top() + 1, sheet.right() - 1, sheet.bottom() - 1);
        painter.drawLine(sheet.left() + 1, sheet.bottom() - 1, sheet.right() - 1, sheet.bottom() - 1);
        painter.setPen(Qt::black);
        // A one-pixel pen draws one pixel past the rectangle's right and bottom, so the rectangle
        // is shrunk by one to keep the outline on the sheet.
        painter.drawRect(sheet.adjusted(0, 0, -1, -1));
    }
    // A few lines of writing on the front sheet.
    painter.setPen(grey);
    // Lines at y 7, 9 and 11, from x 7 to 12, all inside the front sheet's outline.
    for (int y = 7; y <= 12; y += 2) painter.drawLine(7, y, 12, y);
    return icon;
}

QImage MultiItemDragImage(int count, const QFont& font, const QColor& textColor) {
    const QString caption = DragCaption(count);
    const QFontMetrics metrics(font);
    const int height = qMax(16, metrics.height());
    // The 20 covers the 16-pixel icon plus the gap before the caption, which starts at x 18.
    const int width = metrics.horizontalAdvance(caption) + 20;
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.drawImage(0, 0, PaperStackIcon());
    painter.setFont(font);
    painter.setPen(textColor);
    // The text box starts at x 18 and stops one pixel short of the right and bottom edges.
    painter.drawText(QRect(18, 0, width - 19, height - 1), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, caption);
    return image;
}

QImage ItemCellDragImage(const QAbstractItemView& view, const QModelIndex& index) {
    QAbstractItemDelegate* delegate = index.isValid() ? view.itemDelegateForIndex(index) : nullptr;
    if (!delegate) return {};
    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.widget = &view;
    option.font = view.font();
    // The widget's own focus, hover and selection states are cleared so the cell draws as a plain
    // item.
    option.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver | QStyle::State_Selected);
    // What every item view starts its items' options from.
    option.decorationSize = view.iconSize().isValid() ? view.iconSize() : QSize(16, 16);
    option.decorationAlignment = Qt::AlignCenter;
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    option.textElideMode = view.textElideMode();
    option.locale = view.locale();
    QSize size = view.visualRect(index).size();
    // An item with no laid-out rectangle falls back to the delegate's size hint; if that is empty
    // too, a null image results.
    if (size.isEmpty()) size = delegate->sizeHint(option, index);
    if (size.isEmpty()) return {};
    option.rect = QRect(QPoint(0, 0), size);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        delegate->paint(&painter, option, index);
    }
    // A wide cell (a tree's line, a report's first column) is cut to what was drawn in it.
    int left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y) {
        // The premultiplied ARGB32 format makes each scan line an array of QRgb values.
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) != 0) {
                left = qMin(left, x);
                right = qMax(right, x);
            }
    }
    return right < left ? image : image.copy(left, 0, right - left + 1, image.height());
}

}  // namespace kv::explorer
