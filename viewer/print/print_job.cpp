#include "viewer/print/print_job.h"

#include <QFileInfo>

#include <algorithm>

#include "platform/routines/orvanta_routines.h"

namespace kv::viewer {

TPrint::TPrint(int pageW, int pageH, PictureReader reader) : PageW(pageW), PageH(pageH), m_reader(std::move(reader)) {}

bool TPrint::IsPrintableImage(const QString& path) { return OrvantaRoutines::IsImageFile(path); }

void TPrint::BeginDoc() {
    m_document = TSPrint();
    m_document.pages.emplace_back();
}

void TPrint::NewPage() { m_document.pages.emplace_back(); }

void TPrint::FitFrameToPaper(int titleHeight) {
    // What a page needs besides its frame: one cell of the least size and its caption.
    const int frameDown = 2 * kMargin + titleHeight, frameAcross = 2 * kMargin;
    const double down = double(PageH - kMinCell - kCaptionHeight) / frameDown;
    const double across = double(PageW - kMinCell) / frameAcross;
    FrameScale = std::clamp(std::min(down, across), 0.0, 1.0);
    // Rounded down, so the room left is never less than what the scale was worked out for.
    LeftMargin = RightMargin = TopMargin = BottomMargin = int(kMargin * FrameScale);
    TitleHeight = int(titleHeight * FrameScale);
}

void TPrint::BeginSingles() {
    PageCount = 0;
    FitFrameToPaper(0);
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
    PageCount = 0;
    FitFrameToPaper(kTitleHeight);
    StartThumbnailPages();
}

void TPrint::StartThumbnailPages() {
    BeginDoc();
    // Paper smaller than a cell and its caption below the title (A6, A8) gets smaller square
    // cells; the frame has already given way where a cell of the least size would not fit.
    const int roomAcross = PageW - LeftMargin - RightMargin;
    const int roomDown = PageH - TopMargin - BottomMargin - TitleHeight - kCaptionHeight;
    const int room = std::max(1, std::min(roomAcross, roomDown));
    if (room < std::min(CellWidth, CellHeight)) CellWidth = CellHeight = room;
    LayoutGrid();
    if (!Title.isEmpty()) {
        // The title's line lies between its top and the rule, as wide as the grid.
        const int top = int(kTitleTop * FrameScale), ruleTop = int(kRuleTop * FrameScale);
        PrintItem title;
        title.kind = PrintItem::Text;
        title.rect = QRect(LeftX, top, PrintableWidth, std::max(1, ruleTop - top - int(10 * FrameScale)));
        title.text = Title;
        title.pointSize = kTitlePoints * FrameScale;
        page().items.push_back(title);
        PrintItem rule;
        rule.kind = PrintItem::Rule;
        rule.rect = QRect(QPoint(LeftX, ruleTop), QPoint(LeftX + PrintableWidth, ruleTop + 1));
        page().items.push_back(rule);
    }
}

void TPrint::LayoutGrid() {
    PrintableWidth = PageW - LeftMargin - RightMargin;
    PrintableHeight = PageH - TopMargin - BottomMargin;
    const int gridHeight = PrintableHeight - TitleHeight;
    Columns = (PrintableWidth - WidthReserve) / CellWidth;
    // Paper too narrow for two columns after the reserve (A6) takes as many as fit with a gap.
    if (Columns < 2) Columns = std::max(1, (PrintableWidth + kMinColumnGap) / (CellWidth + kMinColumnGap));
    HGap = Columns > 1 ? (PrintableWidth - Columns * CellWidth) / (Columns - 1) : 0;
    CurX = LeftX = LeftMargin;
    Rows = (gridHeight - HeightReserve) / CellHeight;
    VGap = Rows > 1 ? (gridHeight - Rows * CellHeight) / (Rows - 1) : 0;
    // Each caption lies in the gap under its cell: where the rows would leave less room than a
    // caption (small paper, and very tall paper with many rows), fewer rows are placed.
    if (Rows < 2 || VGap < kMinRowGap) {
        Rows = std::max(1, (gridHeight + kMinRowGap) / (CellHeight + kMinRowGap));
        VGap = Rows > 1 ? (gridHeight - Rows * CellHeight) / (Rows - 1) : 0;
    }
    CurY = TopMargin + TitleHeight;
    TopY = TopMargin;
    m_column = m_row = 0;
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
    caption.rect = QRect(CurX, CurY + CellHeight, CellWidth, kCaptionHeight);
    caption.text = QFileInfo(path).fileName();
    page().items.push_back(caption);

    // The next cell follows the grid laid out above, never the paper's edge: one that merely
    // fits on the paper could cover this row's captions.
    CurX += HGap + CellWidth;
    if (++m_column < Columns) return;
    m_column = 0;
    CurX = LeftX;
    CurY += VGap + CellHeight;
    if (++m_row < Rows) return;
    TitleHeight = 0;
    LayoutGrid();
    CurY = TopY;
    NewPage();
}

}  // namespace kv::viewer
