#pragma once
// Where the preview control goes for a picture of a given size in a pane of a given size, under
// each fit mode. Pure arithmetic, so the form only applies the answer.
namespace kv::viewer {

enum class PreviewFit { None, ActualSize, ScaleToFit, ShrinkToFit };

struct PreviewPlacement {
    bool changed = false;   // false: the control keeps its place (no fit mode chosen)
    bool fillPane = false;  // true: the control fills the pane and paints the picture scaled
    // fillPane: the picture's painted size and its offset inside the control.
    // Otherwise: the control's own place and size; the picture paints unscaled.
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    double factor = 1.0;
};

// The scale that fits width x height into the pane: 1.0 for an empty picture, else the smaller of
// the two ratios.
double PreviewFitFactor(int width, int height, int paneWidth, int paneHeight);

PreviewPlacement LayoutPreview(PreviewFit fit, int width, int height, int paneWidth, int paneHeight);

// The file list's height above the preview when the two share `room` pixels: its designed height
// while that leaves the preview two fifths of the room, else three fifths of the room, so a short
// window (a high-density screen) still has a preview worth looking at.
int FileListHeight(int room, int designed);

}  // namespace kv::viewer
