#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>

#include "explorer/listview/explorer_list_view.h"
#include "explorer/treeview/explorer_tree_view.h"
#include "platform/com/com_runtime.h"
#include "platform/graphics/jpeg_image.h"
#include "tests/support/sandbox.h"
#include "tests/support/test_files.h"
#include "viewer/forms/fm_viewer.h"
#include "viewer/tests/viewer_test_support.h"

using namespace kv::viewer;
using namespace kv::viewer::test;

namespace {

class ThumbKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        const QString folder = kv::test::Sandbox::instance().makeFolder("thumb-keys");
        QImage picture(16, 16, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        for (int i = 0; i < kPictures; ++i)
            kv::test::WriteFile(QStringLiteral("%1/p%2.jpg").arg(folder).arg(i, 2, 10, QLatin1Char('0')),
                                kv::TJPEGImage::Encode(picture, 80));
        window = std::make_unique<TfmViewer>();
        window->show();
        window->ExplorerTreeView->SelectPath(folder);
        list = window->ExplorerListView;
        ASSERT_TRUE(WaitUntil([&] { return list->Directory() == folder && list->ItemList().Count() == kPictures; }));
        window->ThumbnailsMnuClick(5);
    }
    void TearDown() override {
        window.reset();
        CoUninitialize();
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QKeyEvent down(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(list->IconView(), &down);
        QKeyEvent up(QEvent::KeyRelease, key, modifiers);
        QApplication::sendEvent(list->IconView(), &up);
    }
    void selectOnly(int row) {
        list->SetSelectedRows({row});
        window->AnchorIndex = window->FocusIndex = row;
    }
    QRect cellOf(int row) const { return list->IconView()->visualRect(list->IconView()->model()->index(row, 0)); }
    // The row the view draws in the same column as `row`, one line further down.
    int drawnBelow(int row) const {
        const QRect from = cellOf(row);
        for (int r = row + 1; r < kPictures; ++r)
            if (cellOf(r).left() == from.left() && cellOf(r).top() > from.top()) return r;
        return -1;
    }

    static constexpr int kPictures = 40;
    ServicesFixture services;
    std::unique_ptr<TfmViewer> window;
    kv::explorer::TGXExplorerListView* list = nullptr;
};

TEST_F(ThumbKeysTest, ArrowKeysMoveAndExtendTheSelection) {
    const int perRow = list->ThumbsPerRow();
    ASSERT_LT(1 + 2 * perRow, kPictures);
    selectOnly(1);
    press(Qt::Key_Down, Qt::NoModifier);
    EXPECT_EQ(list->SelectedRows(), QList<int>({1 + perRow}));
    EXPECT_EQ(window->FocusIndex, 1 + perRow);
    EXPECT_EQ(window->AnchorIndex, 1 + perRow);

    press(Qt::Key_Down, Qt::ShiftModifier);
    QList<int> range;
    for (int i = 1 + perRow; i <= 1 + 2 * perRow; ++i) range.append(i);
    EXPECT_EQ(list->SelectedRows(), range);
    EXPECT_EQ(window->AnchorIndex, 1 + perRow);
    EXPECT_EQ(window->FocusIndex, 1 + 2 * perRow);
    EXPECT_FALSE(window->ShiftDown);  // released
}

TEST_F(ThumbKeysTest, DownAndShiftClickReachTheCellDrawnBelowAtEveryWidth) {
    // The grid lies inside the viewport, narrower than the list by its frame and any scroll
    // bar: widths just above a whole number of cells are where the two used to part.
    for (const int width : {80, 500, 610, 1000, 1100}) {
        list->setFixedWidth(width);  // the window's layout hands the rest to the other panes
        WaitUntil([&] { return list->width() == width; }, 2000);
        list->IconView()->doItemsLayout();
        ASSERT_EQ(list->width(), width);
        const int below = drawnBelow(1);
        ASSERT_GT(below, 1) << width;

        selectOnly(1);
        press(Qt::Key_Down, Qt::NoModifier);
        EXPECT_EQ(list->SelectedRows(), QList<int>({below})) << "Down at width " << width;
        if (const QString out = qEnvironmentVariable("KV_VIEWER_GRAB_DIR"); !out.isEmpty())
            list->grab().save(QStringLiteral("%1/thumb-keys-%2.png").arg(out).arg(width));

        press(Qt::Key_Up, Qt::NoModifier);
        EXPECT_EQ(list->SelectedRows(), QList<int>({1})) << "Up at width " << width;

        selectOnly(1);
        QTest::mouseClick(list->IconView()->viewport(), Qt::LeftButton, Qt::ShiftModifier, cellOf(below).center());
        QList<int> range;
        for (int i = 1; i <= below; ++i) range.append(i);
        EXPECT_EQ(list->SelectedRows(), range) << "Shift+click at width " << width;
        EXPECT_EQ(window->FocusIndex, below);
    }
}

}  // namespace

namespace {

QList<int> Rows(int first, int last) {
    QList<int> rows;
    for (int i = first; i <= last; ++i) rows.append(i);
    return rows;
}

}  // namespace

// The list's own keys (Home, End and their Shift ranges) go on from the cell the arrows reached,
// in the thumbnail grid, which the window steers itself, and in the icon view, which the list
// steers alone.
TEST_F(ThumbKeysTest, HomeEndAndShiftRangesGoOnFromTheCellTheArrowsReached) {
    for (const int style : {5, 1}) {  // the View menu's Thumbnails and Large Icons
        SCOPED_TRACE(style == 5 ? "thumbnails" : "large icons");
        window->ThumbnailsMnuClick(style);
        auto* view = list->IconView();
        view->setFocus();
        press(Qt::Key_End, Qt::NoModifier);
        press(Qt::Key_Home, Qt::NoModifier);
        press(Qt::Key_Right, Qt::NoModifier);
        press(Qt::Key_Right, Qt::NoModifier);
        ASSERT_EQ(list->SelectedRows(), QList<int>({2}));
        EXPECT_EQ(view->currentIndex().row(), 2);
        press(Qt::Key_Shift, Qt::ShiftModifier);
        press(Qt::Key_End, Qt::ShiftModifier);
        EXPECT_EQ(list->SelectedRows(), Rows(2, kPictures - 1));

        press(Qt::Key_Home, Qt::NoModifier);
        press(Qt::Key_Right, Qt::NoModifier);
        press(Qt::Key_Right, Qt::NoModifier);
        press(Qt::Key_Home, Qt::NoModifier);
        EXPECT_EQ(list->SelectedRows(), QList<int>({0})) << "Home after the arrows";
        // A range the arrows made goes on from its anchor.
        press(Qt::Key_Right, Qt::NoModifier);
        press(Qt::Key_Right, Qt::ShiftModifier);
        press(Qt::Key_End, Qt::ShiftModifier);
        EXPECT_EQ(list->SelectedRows(), Rows(1, kPictures - 1)) << "Shift+End after Shift+Right";
    }
}
