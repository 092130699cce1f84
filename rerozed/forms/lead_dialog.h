#pragma once
// One adjustment with a live preview: a slider for its strength, the picture before and after.
#include <QDialog>
#include <QImage>

#include "rerozed/core/picture_effects.h"

class QLabel;
class QSlider;
class QSpinBox;

namespace kv::rerozed {

class TLeadDialog : public QDialog {
    Q_OBJECT
public:
    TLeadDialog(Effect effect, const QImage& picture, int strength, QWidget* parent = nullptr);
    int strength() const;

    QSlider* slStrength = nullptr;
    QSpinBox* edStrength = nullptr;
    QLabel* imBefore = nullptr;
    QLabel* imAfter = nullptr;

private:
    void updatePreview();

    Effect m_effect;
    QImage m_sample;  // the picture shrunk to preview size, so the preview follows the slider
    double m_sampleScale = 1.0;
};

}  // namespace kv::rerozed
