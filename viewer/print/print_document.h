#pragma once
// The print component's record of a job: its pages of simple items in 0.1 mm from the printable
// area's top-left corner, so one layout can be drawn on a preview, a printer or a test's page sink.
#include <QImage>
#include <QRect>
#include <QString>

#include <vector>

namespace kv::viewer {

struct PrintItem {
    enum Kind { Text, Rule, Picture, Caption } kind = Text;
    QRect rect;      // Text: the band its one line is fitted into
    QString text;    // Text (Arial, pointSize) and Caption (Arial 7 pt)
    qreal pointSize = 22;  // Text
    QString path;    // Picture: decoded at the size it is drawn when the page is drawn
    QImage image;    // Picture: already decoded (thumbnails)
};

struct PrintPage {
    std::vector<PrintItem> items;
};

struct TSPrint {
    std::vector<PrintPage> pages;
};

}  // namespace kv::viewer
