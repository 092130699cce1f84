#pragma once
// The wizards' choice of a maximum picture size: a vertical track bar over "1200 x 1024",
// "1024 x 768", "800 x 600" and "Custom", and the custom width and height boxes (640 x 400,
// disabled until the owner enables them for Custom).
#include <QList>

class QGridLayout;
class QLabel;
class QLineEdit;
class QSlider;

namespace kv::viewer {

// The track bar's positions, top to bottom.
inline constexpr const char* kMaxSizeTexts[4] = {"1200 x 1024", "1024 x 768", "800 x 600", "Custom"};

// A vertical track bar with position 0 at the top, ticks on the right, at position 2, disabled.
QSlider* WizardTrackBar(int maximum, const char* name);

struct MaxSizeControls {
    QSlider* tbImgSize = nullptr;
    QLineEdit* edCustomWidth = nullptr;
    QLineEdit* edCustomHeight = nullptr;
    QList<QLabel*> labels;  // "Max. Size", the four sizes and "Pixels", greyed out with the choice
};

// Places the controls in rows 2 to 6 of the grid: the caption and the track bar in columns
// `column` and `column` + 1, the sizes beside them, the custom boxes below across four columns.
MaxSizeControls AddMaxSizeControls(QGridLayout* grid, int column);

}  // namespace kv::viewer
