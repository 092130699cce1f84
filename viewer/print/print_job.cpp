#include "viewer/print/print_job.h"

#include <QFileInfo>

#include <algorithm>

#include "explorer/routines/orvanta_routines.h"

namespace kv::viewer {

TPrint::TPrint(int pageW, int pageH, PictureReader reader) : PageW(pageW), PageH(pageH), m_reader(std::move(reader)) {}

bool TPrint::IsPrintableImage(const QString& path) { return OrvantaRoutines::IsImageFile(path); }

void TPrint::BeginDoc() {
    m_document = PrintDocument();
    m_document.pages.emplace_back();
}

void TPrint::NewPage() { m_document.pages.emplace_back(); }

void TPrint::BeginSingles() {
    PageCount = 0;
    BeginDoc();
    PrintableHeight = PageH - TopMargin - BottomMargin;
    PrintableWidth = PageW - LeftMargin - RightMargin;
}

void TPrint::PrintSingle(const QString& path) {
    if (!IsPrintableImage(path)) return;
    ++PageCount;
    if (PageCount > 1) NewPage();
    PrintPicture picture;
    QString ignored;
    if (!m_reader || !m_reader(path, 0, &picture, &ignored) || picture.width <= 0 || picture.height <= 0) return;
    // One pixel is 0.1 mm; a picture only ever shrinks to fit, and keeps the top-left corner.
    qint64 w = picture.width;
    qint64 h = picture.height;
    if (PrintableWidth < w) {
        h = h * PrintableWidth / w;
        w = PrintableWidth;
    }
    if (PrintableHeight < h) {
        w = w * PrintableHeight / h;
        h = PrintableHeight;
    }
    PrintItem item;
    item.kind = PrintItem::Picture;
    item.rect = QRect(LeftMargin, TopMargin, int(w), int(h));
    item.path = path;
    page().items.push_back(item);
}

void TPrint::BeginThumbnailSheet(int cellWidth, int cellHeight, int thumbSize) {
    CellWidth = cellWidth;
    CellHeight = cellHeight;
    ThumbSize = thumbSize;
    WidthReserve = 200;
    HeightReserve = 400;
    LeftMargin = RightMargin = TopMargin = BottomMargin = 150;
    TitleHeight = 200;
    PageCount = 0;
    StartThumbnailPages();
}

void TPrint::StartThumbnailPages() {
    BeginDoc();
    LayoutGrid();
    if (!Title.isEmpty()) {
        PrintItem title;
        title.kind = PrintItem::Text;
        title.rect = QRect(LeftX, 130, 0, 0);
        title.text = Title;
        page().items.push_back(title);
        PrintItem rule;
        rule.kind = PrintItem::Rule;
        rule.rect = QRect(QPoint(LeftX, 250), QPoint(LeftX + PrintableWidth, 251));
        page().items.push_back(rule);
    }
}

void TPrint::LayoutGrid() {
    PrintableWidth = PageW - LeftMargin - RightMargin;
    PrintableHeight = PageH - TopMargin - BottomMargin;
    // At least one column and one row, so paper too small for two (A6) still prints; with one
    // there is no gap to share out.
    Columns = std::max(1, (PrintableWidth - WidthReserve) / CellWidth);
    HGap = Columns > 1 ? (PrintableWidth - Columns * CellWidth) / (Columns - 1) : 0;
    CurX = LeftX = LeftMargin;
    Rows = std::max(1, (PrintableHeight - HeightReserve - TitleHeight) / CellHeight);
    VGap = Rows > 1 ? (PrintableHeight - TitleHeight - Rows * CellHeight) / (Rows - 1) : 0;
    CurY = TopMargin + TitleHeight;
    TopY = TopMargin;
}

bool TPrint::AddThumbnail(const QString& path, QString* error) {
    if (!IsPrintableImage(path)) return true;
    PrintPicture picture;
    if (!m_reader || !m_reader(path, ThumbSize, &picture, error)) return false;
    PlaceThumbnail(path, picture);
    return true;
}

void TPrint::PlaceThumbnail(const QString& path, const PrintPicture& picture) {
    const qint64 w = std::max(1, picture.width);
    const qint64 h = std::max(1, picture.height);
    int drawnWidth, drawnHeight, right = 0, down = 0;
    if (w < h) {
        drawnHeight = CellHeight;
        drawnWidth = int(w * CellHeight / h);
        right = (CellWidth - drawnWidth) / 2;
    } else {
        drawnWidth = CellWidth;
        drawnHeight = int(h * CellWidth / w);
        down = (CellHeight - drawnHeight) / 2;
    }
    PrintItem thumb;
    thumb.kind = PrintItem::Picture;
    thumb.rect = QRect(CurX + right, CurY + down, drawnWidth, drawnHeight);
    thumb.image = picture.thumb;
    thumb.path = path;
    page().items.push_back(thumb);
    PrintItem caption;
    caption.kind = PrintItem::Caption;
    caption.rect = QRect(CurX, CurY + CellHeight, CellWidth, 34);
    caption.text = QFileInfo(path).fileName();
    page().items.push_back(caption);

    CurX += HGap + CellWidth;
    if (CurX + CellWidth > PageW) {
        CurX = LeftX;
        CurY += VGap + CellHeight;
        if (CurY + CellHeight > PageH) {
            TitleHeight = 0;
            LayoutGrid();
            CurY = TopY;
            NewPage();
        }
    }
}

}  // namespace kv::viewer
