#pragma once
// Where the quick viewer's window and picture go for a picture of a given size.
#include <QRect>
#include <QSize>

namespace kv::rerozed {

inline constexpr int kMinWindowWidth = 550;
inline constexpr int kMinWindowHeight = 60;

struct QuickViewerLayout {
    double scale = 1.0;       // the picture is never enlarged
    bool fitPicture = true;   // paint fitted into the picture area; false: at actual size
    QRect window;             // client area on the screen
    QRect picture;            // the picture control, in client coordinates
    QSize minimum{kMinWindowWidth, kMinWindowHeight};  // the least window, no wider or higher than the screen
};

// `bannerLogoHeight` is the height of the banner's logo; `bannerHeight` the banner panel's,
// which the picture area starts below in window mode.
QuickViewerLayout ComputeQuickViewerLayout(QSize picture, QSize screen, int bannerLogoHeight, int bannerHeight,
                                           bool fullScreen);

}  // namespace kv::rerozed
