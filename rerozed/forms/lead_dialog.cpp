#include "rerozed/forms/lead_dialog.h"
#include "platform/desktop/screen_fit.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace kv::rerozed {
namespace {
constexpr int kPreviewSide = 220;
}

TLeadDialog::TLeadDialog(Effect effect, const QImage& picture, int strength, QWidget* parent)
    : QDialog(parent), m_effect(effect) {
    const EffectRange range = RangeOf(effect);
    setObjectName(QStringLiteral("TLeadDialog"));
    setWindowTitle(range.caption);
    m_sample = picture.isNull() ? picture
                                : picture.scaled(kPreviewSide, kPreviewSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    m_sampleScale = picture.isNull() || picture.width() <= m_sample.width() ? 1.0 : double(m_sample.width()) / picture.width();

    imBefore = new QLabel(this);
    imAfter = new QLabel(this);
    for (QLabel* preview : {imBefore, imAfter}) {
        preview->setFixedSize(kPreviewSide, kPreviewSide);
        preview->setAlignment(Qt::AlignCenter);
        preview->setStyleSheet(QStringLiteral("background: black;"));
    }
    imBefore->setPixmap(QPixmap::fromImage(m_sample));

    slStrength = new QSlider(Qt::Horizontal, this);
    slStrength->setObjectName(QStringLiteral("slStrength"));
    slStrength->setRange(range.minimum, range.maximum);
    edStrength = new QSpinBox(this);
    edStrength->setObjectName(QStringLiteral("edStrength"));
    edStrength->setRange(range.minimum, range.maximum);
    connect(slStrength, &QSlider::valueChanged, edStrength, &QSpinBox::setValue);
    connect(edStrength, qOverload<int>(&QSpinBox::valueChanged), slStrength, &QSlider::setValue);
    connect(slStrength, &QSlider::valueChanged, this, &TLeadDialog::updatePreview);

    auto* previews = new QGridLayout;
    previews->addWidget(new QLabel(QStringLiteral("Before"), this), 0, 0, Qt::AlignHCenter);
    previews->addWidget(new QLabel(QStringLiteral("After"), this), 0, 1, Qt::AlignHCenter);
    previews->addWidget(imBefore, 1, 0);
    previews->addWidget(imAfter, 1, 1);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(range.label, this));
    row->addWidget(slStrength, 1);
    row->addWidget(edStrength);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(previews);
    layout->addLayout(row);
    layout->addWidget(buttons);

    slStrength->setValue(std::clamp(strength, range.minimum, range.maximum));
    updatePreview();
    KeepOnScreen(this);
}

int TLeadDialog::strength() const { return slStrength->value(); }

void TLeadDialog::updatePreview() {
    // Effects measured in pixels shrink with the sample, so the preview looks as the result will.
    int strength = slStrength->value();
    if (m_effect == Effect::Mosaic || m_effect == Effect::Blur || m_effect == Effect::Oilify)
        strength = std::max(RangeOf(m_effect).minimum, int(std::lround(strength * m_sampleScale)));
    imAfter->setPixmap(QPixmap::fromImage(ApplyEffect(m_sample, m_effect, strength)));
}

}  // namespace kv::rerozed
