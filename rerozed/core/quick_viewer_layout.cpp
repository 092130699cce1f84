#include "rerozed/core/quick_viewer_layout.h"

#include <algorithm>
#include <cmath>

namespace kv::rerozed {

QuickViewerLayout ComputeQuickViewerLayout(QSize picture, QSize screen, int bannerLogoHeight, int bannerHeight,
                                           bool fullScreen) {
    QuickViewerLayout layout;
    // A picture that reports no size keeps the smallest window rather than dividing by zero.
    const int w = std::max(picture.width(), 0);
    const int h = std::max(picture.height(), 0);
    double sx = w > 0 ? double(screen.width()) / w : 1.0;
    double sy = h > 0 ? double(screen.height() - bannerLogoHeight) / h : 1.0;
    sx = std::min(sx, 1.0);
    sy = std::min(sy, 1.0);
    layout.scale = std::max(std::min(sx, sy), 0.0);
    // A screen narrower than the least window (a small one at a large scale) bounds it instead.
    layout.minimum = QSize(kMinWindowWidth, kMinWindowHeight).boundedTo(screen).expandedTo(QSize(1, 1));

    if (!fullScreen) {
        // Round halves to the even neighbour, as the class library's Round does.
        const int clientWidth = int(std::nearbyint(w * layout.scale));
        const int clientHeight = int(std::nearbyint(h * layout.scale + bannerLogoHeight));
        const int width = std::max(clientWidth, layout.minimum.width());
        const int height = std::max(clientHeight, layout.minimum.height());
        layout.window = QRect(screen.width() / 2 - width / 2, screen.height() / 2 - height / 2, width, height);
        layout.fitPicture = true;
        layout.picture = QRect(0, bannerHeight, width, std::max(height - bannerHeight, 0));
        return layout;
    }
    layout.window = QRect(QPoint(0, 0), screen);
    if (layout.scale < 1.0) {
        layout.fitPicture = true;
        layout.picture = QRect(QPoint(0, 0), screen);
    } else {
        layout.fitPicture = false;
        layout.picture = QRect(screen.width() / 2 - w / 2, screen.height() / 2 - h / 2, w, h);
    }
    return layout;
}

}  // namespace kv::rerozed
