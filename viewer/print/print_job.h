#pragma once
// Laying out a print job: singles (one picture a page at its own size, reduced only to fit) and
// thumbnail sheets (a grid of cells under the folder's path). All lengths are 0.1 mm.
#include <QImage>
#include <QString>

#include <functional>

#include "viewer/print/print_document.h"

namespace kv::viewer {

// What a job needs to know of a picture before it is drawn: its size, and for a sheet its
// small square bitmap. False with `error` set when the file cannot be read.
struct PrintPicture {
    int width = 0;
    int height = 0;
    QImage thumb;
};
using PictureReader = std::function<bool(const QString& path, int thumbSize, PrintPicture* picture, QString* error)>;

class TPrint {
public:
    // A cell's file name is written in a band this high under it.
    static constexpr int kCaptionHeight = 34;
    // The least room between rows (a caption and a little air) and between columns.
    static constexpr int kMinRowGap = kCaptionHeight + 6;
    static constexpr int kMinColumnGap = 50;
    // Cells shrink on small paper, but not below this while the margins and the title can give
    // way instead.
    static constexpr int kMinCell = 100;
    // The designed frame: margins, the title's top and its rule, and its size in points.
    static constexpr int kMargin = 150, kTitleHeight = 200, kTitleTop = 130, kRuleTop = 250;
    static constexpr qreal kTitlePoints = 22;

    // `pageW`, `pageH`: the printable area of the page.
    TPrint(int pageW, int pageH, PictureReader reader);

    static bool IsPrintableImage(const QString& path);
    void SetTitle(const QString& text) { Title = text; }

    void BeginSingles();
    // A picture that cannot be read leaves its page empty; the job goes on.
    void PrintSingle(const QString& path);

    void BeginThumbnailSheet(int cellWidth, int cellHeight, int thumbSize);
    // False with `error` when the picture cannot be read: the sheet stops there.
    bool AddThumbnail(const QString& path, QString* error);

    const TSPrint& document() const { return m_document; }

    int CurX = 0, LeftX = 0, CurY = 0, TopY = 0;
    int PrintableWidth = 0, PrintableHeight = 0;
    int HGap = 0, VGap = 0, Columns = 0, Rows = 0;
    int CellWidth = 0, CellHeight = 0, TitleHeight = 200;
    int LeftMargin = 150, RightMargin = 150, TopMargin = 150, BottomMargin = 150;
    int ThumbSize = 150;
    // 1, or less on paper too small for the designed margins and title (A8): they shrink by it.
    double FrameScale = 1.0;
    int PageCount = 0;
    QString Title;
    int WidthReserve = 200, HeightReserve = 400;
    int PageW, PageH;

private:
    void BeginDoc();
    void FitFrameToPaper(int titleHeight);
    void NewPage();
    void StartThumbnailPages();
    void LayoutGrid();
    void PlaceThumbnail(const QString& path, const PrintPicture& picture);
    PrintPage& page() { return m_document.pages.back(); }

    PictureReader m_reader;
    TSPrint m_document;
    int m_column = 0, m_row = 0;  // of the next cell in the page's grid
};

}  // namespace kv::viewer
