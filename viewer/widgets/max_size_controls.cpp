#include "viewer/widgets/max_size_controls.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

#include <algorithm>

#include "viewer/widgets/named.h"

namespace kv::viewer {

QSlider* WizardTrackBar(int maximum, const char* name) {
    auto* bar = Named(new QSlider(Qt::Vertical), name);
    bar->setRange(0, maximum);
    bar->setInvertedAppearance(true);  // position 0 at the top
    bar->setTickPosition(QSlider::TicksRight);
    bar->setPageStep(1);
    bar->setValue(2);
    bar->setEnabled(false);
    return bar;
}

MaxSizeControls AddMaxSizeControls(QGridLayout* grid, int column) {
    MaxSizeControls controls;
    auto* caption = new QLabel(QStringLiteral("Max.\nSize"));
    controls.tbImgSize = WizardTrackBar(3, "tbImgSize");
    grid->addWidget(caption, 2, column, 4, 1);
    grid->addWidget(controls.tbImgSize, 2, column + 1, 4, 1);
    controls.labels = {caption};
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(QLatin1String(kMaxSizeTexts[i]));
        grid->addWidget(label, 2 + i, column + 2);
        controls.labels.append(label);
    }
    auto* custom = new QHBoxLayout;
    controls.edCustomWidth = Named(new QLineEdit(QStringLiteral("640")), "edCustomWidth");
    controls.edCustomHeight = Named(new QLineEdit(QStringLiteral("400")), "edCustomHeight");
    for (QLineEdit* box : {controls.edCustomWidth, controls.edCustomHeight}) {
        // Five digits and the frame, in the font of the time.
        box->setMaximumWidth(std::max(50, box->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 14));
        box->setEnabled(false);
    }
    auto* pixels = new QLabel(QStringLiteral("Pixels"));
    controls.labels.append(pixels);
    custom->addWidget(controls.edCustomWidth);
    custom->addWidget(new QLabel(QStringLiteral("x")));
    custom->addWidget(controls.edCustomHeight);
    custom->addWidget(pixels);
    custom->addStretch();
    grid->addLayout(custom, 6, column, 1, 4);
    return controls;
}

}  // namespace kv::viewer
