#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QApplication>
#include <QPageSize>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QPrinter>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include "platform/graphics/jpeg_image.h"
#include "tests/pictures/oriented_pictures.h"
#include "tests/support/sandbox.h"
#include "tests/support/test_files.h"
#include "tests/support/wait_until.h"
#include "tests/support/when_modal.h"
#include "viewer/print/print_command.h"
#include "viewer/print/print_job.h"
#include "viewer/print/print_pictures.h"

namespace {

using namespace kv::viewer;

// Pictures named "w<width>h<height>.jpg" have that size; "bad.jpg" cannot be read.
bool FakeReader(const QString& path, int thumbSize, PrintPicture* picture, QString* error) {
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("w(\\d+)h(\\d+)")).match(path);
    if (!m.hasMatch()) {
        *error = QStringLiteral("Cannot read \"%1\".").arg(path);
        return false;
    }
    picture->width = m.captured(1).toInt();
    picture->height = m.captured(2).toInt();
    if (thumbSize > 0) picture->thumb = QImage(thumbSize, thumbSize, QImage::Format_RGB32);
    return true;
}

std::vector<QRect> Pictures(const PrintPage& page) {
    std::vector<QRect> rects;
    for (const PrintItem& item : page.items)
        if (item.kind == PrintItem::Picture) rects.push_back(item.rect);
    return rects;
}

TEST(PrintGrid, ColumnsRowsAndGapsForCommonPapers) {
    struct Case { const char* paper; QSize printable; int columns, hgap, rows, vgap; };
    const Case cases[] = {
        {"2000 x 2800", {2000, 2800}, 5, 50, 6, 100},
        {"A4", {2100, 2970}, 5, 75, 6, 134},
        {"Letter", {2159, 2794}, 5, 89, 6, 98},
        {"A6", {1050, 1480}, 2, 150, 3, 40},  // too small for the reserves: as many as fit with a gap
    };
    for (const Case& c : cases) {
        TPrint job(c.printable.width(), c.printable.height(), FakeReader);
        job.BeginThumbnailSheet(300, 300, 150);
        EXPECT_EQ(job.Columns, c.columns) << c.paper;
        EXPECT_EQ(job.HGap, c.hgap) << c.paper;
        EXPECT_EQ(job.Rows, c.rows) << c.paper;
        EXPECT_EQ(job.VGap, c.vgap) << c.paper;
    }
}

// Sizes only: a sheet of hundreds of cells needs no thumbnails to be laid out.
bool SizeOnlyReader(const QString&, int, PrintPicture* picture, QString*) {
    picture->width = 400;
    picture->height = 300;
    return true;
}

TEST(PrintGrid, EveryCaptionStaysClearOnEveryPaper) {
    for (int id = 0; id <= int(QPageSize::LastPageSize); ++id) {
        if (id == int(QPageSize::Custom)) continue;
        const QSizeF mm = QPageSize(QPageSize::PageSizeId(id)).size(QPageSize::Millimeter);
        for (const QSize page : {QSize(int(mm.width() * 10), int(mm.height() * 10)),
                                 QSize(int(mm.height() * 10), int(mm.width() * 10))}) {
            const std::string paper = QPageSize::name(QPageSize::PageSizeId(id)).toStdString() + " " +
                                      std::to_string(page.width()) + " x " + std::to_string(page.height());
            TPrint job(page.width(), page.height(), SizeOnlyReader);
            job.SetTitle(QStringLiteral("/home/me/Pictures"));
            job.BeginThumbnailSheet(300, 300, 150);
            // A full first page and a full later page.
            QString error;
            for (int i = 0; job.document().pages.size() < 3 && i < 5000; ++i)
                ASSERT_TRUE(job.AddThumbnail(QStringLiteral("/p/picture%1.jpg").arg(i), &error));
            ASSERT_EQ(job.document().pages.size(), 3u) << paper;
            for (size_t p = 0; p < 2; ++p) {
                std::vector<QRect> cells, captions;
                for (const PrintItem& item : job.document().pages[p].items) {
                    if (item.kind == PrintItem::Picture) cells.push_back(item.rect);
                    if (item.kind == PrintItem::Caption) captions.push_back(item.rect);
                }
                ASSERT_EQ(cells.size(), captions.size()) << paper;
                for (size_t c = 0; c < captions.size(); ++c) {
                    for (size_t other = 0; other < cells.size(); ++other) {
                        ASSERT_FALSE(captions[c].intersects(cells[other]))
                            << paper << ", page " << p << ", caption " << c << " and picture " << other;
                        if (other != c) {
                            ASSERT_FALSE(captions[c].intersects(captions[other]))
                                << paper << ", page " << p << ", captions " << c << " and " << other;
                        }
                    }
                }
                // Everything stays on the paper, small paper (A8, A10) included.
                for (const PrintItem& item : job.document().pages[p].items)
                    ASSERT_TRUE(QRect(0, 0, page.width(), page.height()).contains(item.rect))
                        << paper << ", page " << p << ", item of kind " << item.kind;
            }
        }
    }
}

TEST(PrintGrid, CellsRowsAndPagesOfASheet) {
    for (int count : {30, 31}) {
        TPrint job(2000, 2800, FakeReader);
        job.SetTitle(QStringLiteral("/home/me/Pictures"));
        job.BeginThumbnailSheet(300, 300, 150);
        QString error;
        for (int i = 0; i < count; ++i) ASSERT_TRUE(job.AddThumbnail(QStringLiteral("/p/w600h600-%1.jpg").arg(i), &error));
        // A sheet that fills its last page exactly starts one more, empty page.
        ASSERT_EQ(job.document().pages.size(), 2u) << count;
        const std::vector<QRect> first = Pictures(job.document().pages[0]);
        ASSERT_EQ(first.size(), 30u);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(first[size_t(i)].x(), 150 + i * 350);
        for (int row = 0; row < 6; ++row) EXPECT_EQ(first[size_t(row * 5)].y(), 350 + row * 400);
        EXPECT_EQ(Pictures(job.document().pages[1]).size(), size_t(count - 30));
    }
    TPrint job(2000, 2800, FakeReader);
    job.BeginThumbnailSheet(300, 300, 150);
    QString error;
    for (int i = 0; i < 30 + 35; ++i) ASSERT_TRUE(job.AddThumbnail(QStringLiteral("/p/w600h600-%1.jpg").arg(i), &error));
    const std::vector<QRect> second = Pictures(job.document().pages[1]);
    const int rows[] = {150, 516, 882, 1248, 1614, 1980, 2346};
    for (int row = 0; row < 7; ++row) EXPECT_EQ(second[size_t(row * 5)].y(), rows[row]);
}

TEST(PrintPlacement, SinglesShrinkToFitAndThumbnailsCentreInTheirCells) {
    TPrint singles(2000, 2800, FakeReader);
    singles.BeginSingles();
    singles.PrintSingle(QStringLiteral("/p/w3000h2000.jpg"));
    singles.PrintSingle(QStringLiteral("/p/bad.jpg"));  // its page stays empty
    singles.PrintSingle(QStringLiteral("/p/w640h480.jpg"));
    singles.PrintSingle(QStringLiteral("/p/notes.txt"));  // not a picture: no page
    const auto& pages = singles.document().pages;
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(Pictures(pages[0]), std::vector<QRect>{QRect(150, 150, 1700, 1133)});
    EXPECT_TRUE(pages[1].items.empty());
    EXPECT_EQ(Pictures(pages[2]), std::vector<QRect>{QRect(150, 150, 640, 480)});

    TPrint sheet(2000, 2800, FakeReader);
    sheet.BeginThumbnailSheet(300, 300, 150);
    QString error;
    ASSERT_TRUE(sheet.AddThumbnail(QStringLiteral("/p/w400h600.jpg"), &error));
    ASSERT_TRUE(sheet.AddThumbnail(QStringLiteral("/p/w600h400.jpg"), &error));
    EXPECT_EQ(Pictures(sheet.document().pages[0]),
              (std::vector<QRect>{QRect(200, 350, 200, 300), QRect(500, 400, 300, 200)}));
    EXPECT_FALSE(sheet.AddThumbnail(QStringLiteral("/p/bad.jpg"), &error));
    EXPECT_EQ(error, QStringLiteral("Cannot read \"/p/bad.jpg\"."));
}

TEST(PrintToPdf, ASheetOfThirtyOnePicturesPrintsTwoPages) {
    const QString folder = kv::test::Sandbox::instance().makeFolder(QStringLiteral("print-pdf"));
    QStringList paths;
    for (int i = 0; i < 31; ++i) {
        QImage image(120 + i, 90, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(i * 11 % 360, 220, 220));
        const QString path = folder + QStringLiteral("/picture%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
        kv::test::WriteFile(path, kv::TJPEGImage::Encode(image, 85));
        paths << path;
    }
    kv::test::WriteFile(folder + QStringLiteral("/damaged.jpg"), "not a picture");

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(folder + QStringLiteral("/sheet.pdf"));
    printer.setPageSize(QPageSize(QPageSize::A4));
    const QRectF area = printer.pageLayout().paintRect(QPageLayout::Millimeter);
    const PrintRun run = LayOutPrintJob(PrintKind::Thumbnails, paths, folder, QSize(int(area.width() * 10), int(area.height() * 10)), nullptr);
    ASSERT_TRUE(run.error.isEmpty()) << run.error.toStdString();
    {
        QPainter painter(&printer);
        DrawPrintDocument(run.document, painter, printer, printer.resolution() / 254.0);
    }
    QFile pdf(folder + QStringLiteral("/sheet.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), 2);
    EXPECT_GE(bytes.count("/Subtype /Image"), 31);

    // A damaged picture stops the sheet there, naming the file.
    const PrintRun stopped = LayOutPrintJob(PrintKind::Thumbnails, {paths[0], folder + QStringLiteral("/damaged.jpg"), paths[1]},
                                            folder, QSize(1800, 2670), nullptr);
    EXPECT_TRUE(stopped.error.contains(QStringLiteral("damaged.jpg"))) << stopped.error.toStdString();
    EXPECT_EQ(Pictures(stopped.document.pages[0]).size(), 1u);
}

// A8 turned sideways leaves a printable area of 67 x 45 mm: less than the designed margins and title.
TEST(PrintToPdf, AnA8LandscapeSheetKeepsEverythingOnThePrintableArea) {
    const QString folder = kv::test::Sandbox::instance().makeFolder(QStringLiteral("print-a8"));
    QStringList paths;
    for (int i = 0; i < 5; ++i) {
        QImage image(i % 2 ? 90 : 160, 120, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(i * 60, 220, 220));
        paths << folder + QStringLiteral("/a-rather-long-picture-name-%1.jpg").arg(i);
        kv::test::WriteFile(paths.back(), kv::TJPEGImage::Encode(image, 85));
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(folder + QStringLiteral("/a8.pdf"));
    printer.setPageSize(QPageSize(QPageSize::A8));
    printer.setPageOrientation(QPageLayout::Landscape);
    const QSize printable = PrintableArea(printer);
    ASSERT_GT(printable.width(), printable.height());
    const QString title = folder + QStringLiteral("/and/a/title/longer/than/the/paper/is/wide");

    // Laid out for A8 at once, and for A4 first and then again when A8 is picked in the preview.
    const PrintRun direct = LayOutPrintJob(PrintKind::Thumbnails, paths, title, printable, nullptr);
    QPrinter a4(QPrinter::HighResolution);
    a4.setPageSize(QPageSize(QPageSize::A4));
    const PrintRun fromA4 = LayOutPrintJob(PrintKind::Thumbnails, paths, title, PrintableArea(a4), nullptr);
    ASSERT_EQ(fromA4.document.pages.size(), 1u);
    const TSPrint again = LayOutAgain(fromA4, printable);
    for (const TSPrint* sheet : {&direct.document, &again}) {
        SCOPED_TRACE(sheet == &again ? "laid out again" : "laid out at once");
        int captions = 0;
        for (const PrintPage& page : sheet->pages) {
            for (const PrintItem& item : page.items) {
                EXPECT_TRUE(QRect(QPoint(), printable).contains(item.rect))
                    << "kind " << item.kind << " at " << item.rect.x() << ", " << item.rect.y() << " size "
                    << item.rect.width() << " x " << item.rect.height();
                captions += item.kind == PrintItem::Caption;
            }
            // Drawn at 254 dpi on a larger sheet, no ink falls outside the printable area.
            const int border = 100;
            QImage paper(printable + QSize(2 * border, 2 * border), QImage::Format_RGB32);
            paper.setDotsPerMeterX(10000);
            paper.setDotsPerMeterY(10000);
            paper.fill(Qt::white);
            {
                QPainter painter(&paper);
                painter.translate(border, border);
                DrawPrintPage(page, painter, paper, 1.0);
            }
            const QRect inside(QPoint(border, border), printable);
            int stray = 0;
            for (int y = 0; y < paper.height(); ++y)
                for (int x = 0; x < paper.width(); ++x)
                    stray += !inside.contains(x, y) && paper.pixel(x, y) != qRgb(255, 255, 255);
            EXPECT_EQ(stray, 0);
        }
        EXPECT_EQ(captions, 5);
    }
    EXPECT_EQ(again.pages.size(), direct.document.pages.size());
    {
        QPainter painter(&printer);
        DrawPrintDocument(direct.document, painter, printer, printer.resolution() / 254.0);
    }
    EXPECT_GT(QFileInfo(folder + QStringLiteral("/a8.pdf")).size(), 0);
}

TEST(PrintCommand, CancelWorksWhileTheMainWindowIsDisabledAndOpensNoPreview) {
    const QString folder = kv::test::Sandbox::instance().makeFolder(QStringLiteral("print-cancel"));
    QStringList paths;
    for (int i = 0; i < 12; ++i) {
        QImage image(80, 60, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(i * 29 % 360, 200, 200));
        paths << folder + QStringLiteral("/picture%1.jpg").arg(i);
        kv::test::WriteFile(paths.back(), kv::TJPEGImage::Encode(image, 85));
    }
    QWidget owner;
    owner.resize(400, 300);
    owner.show();

    // Cancel is clicked as soon as the progress window is up; a preview that opens anyway is closed.
    bool clicked = false, ownerDisabled = false, previewOpened = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* preview = qobject_cast<QPrintPreviewDialog*>(window); preview && preview->isVisible()) {
                previewOpened = true;
                preview->reject();
            }
            auto* progress = qobject_cast<TfrmPrintProgress*>(window);
            if (!clicked && progress && progress->isVisible()) {
                clicked = true;
                ownerDisabled = !owner.isEnabled();
                QTest::mouseClick(progress->btnCancel, Qt::LeftButton);
            }
        }
    });
    watch.start(0);
    RunPrintCommand(&owner, PrintKind::Thumbnails, paths, folder);
    watch.stop();
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(ownerDisabled);
    EXPECT_FALSE(previewOpened);
    EXPECT_TRUE(owner.isEnabled());

    // Without Cancel the preview opens with the sheet.
    clicked = true;
    watch.start(0);
    RunPrintCommand(&owner, PrintKind::Thumbnails, paths, folder);
    watch.stop();
    EXPECT_TRUE(previewOpened);
}

TEST(PrintCommand, ThePreviewLaysTheSheetOutAgainForThePaperPickedInIt) {
    const QString folder = kv::test::Sandbox::instance().makeFolder(QStringLiteral("print-repaper"));
    QStringList paths;
    for (int i = 0; i < 5; ++i) {
        QImage image(80, 60, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(i * 50, 200, 200));
        paths << folder + QStringLiteral("/picture%1.jpg").arg(i);
        kv::test::WriteFile(paths.back(), kv::TJPEGImage::Encode(image, 85));
    }
    // In the preview the paper becomes A8 turned sideways, which holds two or three cells a page
    // (as the printer's margins allow).
    int pagesBefore = 0, pagesAfter = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* preview = qobject_cast<QPrintPreviewDialog*>(window);
            if (!preview || !preview->isVisible()) continue;
            auto* pages = preview->findChild<QPrintPreviewWidget*>();
            pagesBefore = pages->pageCount();
            preview->printer()->setPageSize(QPageSize(QPageSize::A8));
            preview->printer()->setPageOrientation(QPageLayout::Landscape);
            pages->updatePreview();
            pagesAfter = pages->pageCount();
            preview->reject();
        }
    });
    watch.start(0);
    RunPrintCommand(nullptr, PrintKind::Thumbnails, paths, folder);
    watch.stop();
    EXPECT_EQ(pagesBefore, 1);
    EXPECT_GE(pagesAfter, 2);
}

// From the keyboard alone: Ctrl+P prints at once, or Tab reaches Page setup and Print and Return
// presses Print; the print dialog's answer then prints the pages (to a PDF file here). Each way
// runs on a preview of its own.
TEST(PrintPreviewKeys, TheKeyboardReachesPrintByTabOrCtrlP) {
    const QString folder = kv::test::Sandbox::instance().makeFolder(QStringLiteral("print-keys"));
    QImage image(120, 90, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString picture = folder + QStringLiteral("/picture.jpg");
    kv::test::WriteFile(picture, kv::TJPEGImage::Encode(image, 85));
    QWidget owner;
    owner.show();

    const struct {
        const char* how;
        std::function<bool(QPrintPreviewDialog*)> press;  // false: the keys did not get there
    } ways[] = {
        {"Ctrl+P",
         [](QPrintPreviewDialog* preview) {
             QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : preview, Qt::Key_P,
                             Qt::ControlModifier);
             return true;
         }},
        {"Tab to Print, then Return",
         [](QPrintPreviewDialog* preview) {
             // From the first control of the toolbar, Tab once at a time.
             const QString print = QCoreApplication::translate("QPrintPreviewDialog", "Print");
             const QString pageSetup = QCoreApplication::translate("QPrintPreviewDialog", "Page setup");
             auto* bar = preview->findChild<QToolBar*>();
             bar->widgetForAction(bar->actions().constFirst())->setFocus(Qt::TabFocusReason);
             QStringList reached;
             for (int i = 0; i < 40 && !reached.contains(print); ++i) {
                 QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                 if (auto* button = qobject_cast<QToolButton*>(QApplication::focusWidget()); button && button->defaultAction())
                     reached << button->defaultAction()->text();
             }
             EXPECT_TRUE(reached.contains(pageSetup)) << reached.join(", ").toStdString();
             if (!reached.contains(print)) return false;
             if (const QString out = qEnvironmentVariable("KV_VIEWER_GRAB_DIR"); !out.isEmpty())
                 preview->grab().save(out + QStringLiteral("/print-preview-tab-to-print.png"));
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
             return true;
         }},
    };
    int n = 0;
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        const QString pdf = folder + QStringLiteral("/keys%1.pdf").arg(++n);
        bool printDialogShown = false, pressed = false;
        kv::test::WhenModalWindow([](QWidget* window) { return qobject_cast<QPrintDialog*>(window) != nullptr; },
                                  [&](QWidget* dialog) {
                                      printDialogShown = true;
                                      static_cast<QPrintDialog*>(dialog)->accept();
                                  },
                                  QStringLiteral("the print dialog"), 10000);
        kv::test::WhenModal<QPrintPreviewDialog>([&](QPrintPreviewDialog* preview) {
            preview->printer()->setOutputFormat(QPrinter::PdfFormat);
            preview->printer()->setOutputFileName(pdf);
            preview->activateWindow();
            pressed = kv::test::WaitUntil([&] { return QApplication::activeWindow() == preview && QApplication::focusWidget(); }) &&
                      way.press(preview);
            if (!pressed) preview->reject();
        });
        RunPrintCommand(&owner, PrintKind::Singles, {picture}, folder);
        EXPECT_TRUE(pressed);
        EXPECT_TRUE(printDialogShown);
        QFile written(pdf);
        if (!written.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << "nothing was printed";
            continue;
        }
        const QByteArray bytes = written.readAll();
        EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), 1);
        EXPECT_GE(bytes.count("/Subtype /Image"), 1);
    }
}

TEST(PrintPictures, PhotosArePrintedTurnedAsTheirOrientationTagSays) {
    const QString folder = kv::test::Sandbox::instance().makeFolder(QStringLiteral("print-orientation"));
    for (int orientation = 0; orientation <= 8; ++orientation) {
        const QString path = folder + QStringLiteral("/o%1.jpg").arg(orientation);
        kv::test::WriteFile(path, kv::test::OrientedJpeg(orientation));
        for (const PrintKind kind : {PrintKind::Singles, PrintKind::Thumbnails}) {
            SCOPED_TRACE("orientation " + std::to_string(orientation) + (kind == PrintKind::Singles ? " single" : " sheet"));
            const PrintRun run = LayOutPrintJob(kind, {path}, folder, QSize(1800, 2670), nullptr);
            ASSERT_TRUE(run.error.isEmpty()) << run.error.toStdString();
            int pictures = 0;
            for (const PrintItem& item : run.document.pages.at(0).items) {
                if (item.kind != PrintItem::Picture) continue;
                ++pictures;
                // What the page drawing paints: the item's bitmap, or the file decoded then, into its place.
                const QSize place = item.rect.size() / 4;
                const QImage image = item.image.isNull() ? DecodeForPrint(item.path, place) : item.image;
                QImage paper(place, QImage::Format_RGB32);
                paper.fill(Qt::white);
                QPainter(&paper).drawImage(QRect(QPoint(), place), image);
                EXPECT_EQ(kv::test::Look(paper), kv::test::ExpectedLook(orientation));
            }
            EXPECT_EQ(pictures, 1);
        }
    }
}

}  // namespace
