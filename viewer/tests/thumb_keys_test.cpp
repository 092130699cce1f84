#include <QApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>

#include "explorer/listview/explorer_list_view.h"
#include "explorer/treeview/explorer_tree_view.h"
#include "platform/com/com_runtime.h"
#include "platform/graphics/jpeg_image.h"
#include "tests/support/sandbox.h"
#include "tests/support/test_files.h"
#include "viewer/core/thumb_selection.h"
#include "viewer/forms/viewer_window.h"
#include "viewer/tests/viewer_test_support.h"

using namespace kv::viewer;
using namespace kv::viewer::test;

TEST(ThumbKeys, ArrowKeysInTheThumbnailViewMoveAndExtendTheSelection) {
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    {
        ServicesFixture services;
        const QString folder = kv::test::Sandbox::instance().makeFolder("thumb-keys");
        QImage picture(16, 16, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        for (int i = 0; i < 20; ++i)
            kv::test::WriteFile(QStringLiteral("%1/p%2.jpg").arg(folder).arg(i, 2, 10, QLatin1Char('0')),
                                kv::TJPEGImage::Encode(picture, 80));
        TfmViewer window;
        window.show();
        window.ExplorerTreeView->SelectPath(folder);
        auto* list = window.ExplorerListView;
        ASSERT_TRUE(WaitUntil([&] { return list->Directory() == folder && list->ItemList().Count() == 20; }));
        window.ThumbnailsMnuClick(5);
        const int perRow = ThumbsPerRow(list->width(), list->ThumbWidth(), list->ThumbSpaceWidth());
        ASSERT_LT(1 + 2 * perRow, 20);

        const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers) {
            QKeyEvent down(QEvent::KeyPress, key, modifiers);
            QApplication::sendEvent(list->IconView(), &down);
            QKeyEvent up(QEvent::KeyRelease, key, modifiers);
            QApplication::sendEvent(list->IconView(), &up);
        };
        list->SetSelectedRows({1});
        window.AnchorIndex = window.FocusIndex = 1;
        press(Qt::Key_Down, Qt::NoModifier);
        EXPECT_EQ(list->SelectedRows(), QList<int>({1 + perRow}));
        EXPECT_EQ(window.FocusIndex, 1 + perRow);
        EXPECT_EQ(window.AnchorIndex, 1 + perRow);

        press(Qt::Key_Down, Qt::ShiftModifier);
        QList<int> range;
        for (int i = 1 + perRow; i <= 1 + 2 * perRow; ++i) range.append(i);
        EXPECT_EQ(list->SelectedRows(), range);
        EXPECT_EQ(window.AnchorIndex, 1 + perRow);
        EXPECT_EQ(window.FocusIndex, 1 + 2 * perRow);
        EXPECT_FALSE(window.ShiftDown);  // released

    }
    CoUninitialize();
}
