/*
 * Supplies the base source's default cell and the icon source's cell. blankCell gives a white
 * image with a grey one-pixel frame. The icon source draws the item's large system icon centred on
 * such a blank cell.
 */
#include "explorer/listview/thumbnail_source.h"

#include <QPainter>

#include "platform/shell/shell_common.h"
#include "platform/shell/system_image_list.h"

namespace kv::explorer {

bool ThumbnailSource::cachedCell(const shell::ItemIdList&, const QString&, QSize, QImage*) { return false; }

QImage ThumbnailSource::blankCell(QSize cell) {
    // expandedTo keeps a zero or negative cell size from making a null image: QSize(0, 0) becomes
    // a 1x1 image.
    QImage image(cell.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(QColor(160, 160, 160));
    p.drawRect(image.rect().adjusted(0, 0, -1, -1));
    return image;
}

QImage ShellIconThumbnailSource::renderCell(const shell::ItemIdList& absolutePidl, const QString&, QSize cell,
                                            std::stop_token stop) {
    QImage image = blankCell(cell);
    // A stop request still returns a valid frame, because the caller drops the result anyway.
    if (stop.stop_requested()) return image;
    int index = shell::SysIconIndexOfPIDL(absolutePidl, false);
    // A negative index means the item has no system icon, so the generic document icon is used.
    if (index < 0) index = shell::SystemImageList::kDocument;
    const QImage icon = shell::SystemImageList::instance().image(index, shell::SystemImageList::kLarge);
    QPainter p(&image);
    p.drawImage(QPoint((image.width() - icon.width()) / 2, (image.height() - icon.height()) / 2), icon);
    return image;
}

}  // namespace kv::explorer
