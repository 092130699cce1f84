#include <gtest/gtest.h>

#include "viewer/preview/preview_layout.h"

namespace kv::viewer {
namespace {

TEST(PreviewLayout, PlacesThePictureForEachFitMode) {
    struct Case {
        const char* what;
        PreviewFit fit;
        int w, h, pw, ph;
        bool changed, fill;
        int left, top, width, height;
    };
    const Case cases[] = {
        {"small, shrink: centred unscaled", PreviewFit::ShrinkToFit, 100, 50, 400, 300, true, false, 150, 125, 100, 50},
        {"small, actual: centred unscaled", PreviewFit::ActualSize, 100, 50, 400, 300, true, false, 150, 125, 100, 50},
        {"small, scale: enlarged by 4", PreviewFit::ScaleToFit, 100, 50, 400, 300, true, true, 0, 50, 400, 200},
        {"wide, actual: pinned at 1,1", PreviewFit::ActualSize, 800, 300, 400, 300, true, false, 1, 1, 800, 300},
        {"tall, actual: centred across", PreviewFit::ActualSize, 300, 800, 400, 300, true, false, 50, 1, 300, 800},
        {"wide, shrink: halved", PreviewFit::ShrinkToFit, 800, 300, 400, 300, true, true, 0, 75, 400, 150},
        {"halves round to even", PreviewFit::ScaleToFit, 10, 1, 25, 100, true, true, 0, 49, 25, 2},
        {"empty picture, scale", PreviewFit::ScaleToFit, 0, 0, 400, 300, true, true, 200, 150, 0, 0},
        {"no mode: unchanged", PreviewFit::None, 800, 300, 400, 300, false, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PreviewPlacement p = LayoutPreview(c.fit, c.w, c.h, c.pw, c.ph);
        EXPECT_EQ(p.changed, c.changed);
        EXPECT_EQ(p.fillPane, c.fill);
        EXPECT_EQ(p.left, c.left);
        EXPECT_EQ(p.top, c.top);
        EXPECT_EQ(p.width, c.width);
        EXPECT_EQ(p.height, c.height);
        EXPECT_GE(p.left, 0);
        EXPECT_GE(p.top, 0);
    }
}

TEST(PreviewLayout, FitFactorIsTheSmallerRatioAndOneForAnEmptyPicture) {
    EXPECT_DOUBLE_EQ(PreviewFitFactor(100, 50, 400, 300), 4.0);
    EXPECT_DOUBLE_EQ(PreviewFitFactor(800, 300, 400, 300), 0.5);
    EXPECT_DOUBLE_EQ(PreviewFitFactor(0, 50, 400, 300), 1.0);
    EXPECT_DOUBLE_EQ(PreviewFitFactor(50, 0, 400, 300), 1.0);
}

TEST(PreviewLayout, TheFileListGivesWayWhereThePreviewWouldBeTooShort) {
    EXPECT_EQ(FileListHeight(900, 300), 300);  // a tall window: the designed height
    EXPECT_EQ(FileListHeight(500, 300), 300);  // exactly two fifths left
    EXPECT_EQ(FileListHeight(405, 300), 243);  // 1920 x 1080 at 2x: three fifths
    EXPECT_EQ(FileListHeight(0, 300), 0);
    EXPECT_EQ(FileListHeight(-7, 300), 0);
}

}  // namespace
}  // namespace kv::viewer
