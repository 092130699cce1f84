#include "viewer/preview/preview_layout.h"

#include <algorithm>
#include <cmath>

namespace kv::viewer {

double PreviewFitFactor(int width, int height, int paneWidth, int paneHeight) {
    if (width == 0 || height == 0) return 1.0;
    return std::min(double(paneWidth) / double(width), double(paneHeight) / double(height));
}

namespace {

PreviewPlacement Centred(int width, int height, int paneWidth, int paneHeight) {
    PreviewPlacement placement;
    placement.changed = true;
    placement.left = paneWidth / 2 - width / 2;
    placement.top = paneHeight / 2 - height / 2;
    placement.width = width;
    placement.height = height;
    return placement;
}

PreviewPlacement Fitted(int width, int height, int paneWidth, int paneHeight) {
    PreviewPlacement placement;
    placement.changed = true;
    placement.fillPane = true;
    placement.factor = PreviewFitFactor(width, height, paneWidth, paneHeight);
    // Halves round to even, as the painting offsets always have.
    placement.width = int(std::nearbyint(width * placement.factor));
    placement.height = int(std::nearbyint(height * placement.factor));
    placement.left = std::max(0, paneWidth / 2 - placement.width / 2);
    placement.top = std::max(0, paneHeight / 2 - placement.height / 2);
    return placement;
}

}  // namespace

PreviewPlacement LayoutPreview(PreviewFit fit, int width, int height, int paneWidth, int paneHeight) {
    const bool larger = width > paneWidth || height > paneHeight;
    switch (fit) {
        case PreviewFit::ActualSize:
            if (larger) {
                PreviewPlacement placement;
                placement.changed = true;
                placement.width = width;
                placement.height = height;
                placement.left = width < paneWidth ? paneWidth / 2 - width / 2 : 1;
                placement.top = height < paneHeight ? paneHeight / 2 - height / 2 : 1;
                return placement;
            }
            return Centred(width, height, paneWidth, paneHeight);
        case PreviewFit::ScaleToFit:
            return Fitted(width, height, paneWidth, paneHeight);
        case PreviewFit::ShrinkToFit:
            return larger ? Fitted(width, height, paneWidth, paneHeight) : Centred(width, height, paneWidth, paneHeight);
        case PreviewFit::None:
            break;
    }
    return {};
}

int FileListHeight(int room, int designed) { return std::max(0, std::min(designed, room * 3 / 5)); }

}  // namespace kv::viewer
