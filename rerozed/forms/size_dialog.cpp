#include "rerozed/forms/size_dialog.h"
#include "platform/desktop/screen_fit.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace kv::rerozed {
namespace {
// Width and height a picture may be resized to; the decoders refuse far less anyway.
constexpr int kMaxSide = 30000;
}

SizeDialog::SizeDialog(bool resample, int width, int height, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("SizeDialog"));
    setWindowTitle(resample ? QStringLiteral("Resample") : QStringLiteral("Resize"));
    m_aspect = height > 0 ? double(width) / height : 1.0;
    edWidth = new QSpinBox(this);
    edWidth->setObjectName(QStringLiteral("edWidth"));
    edHeight = new QSpinBox(this);
    edHeight->setObjectName(QStringLiteral("edHeight"));
    for (QSpinBox* box : {edWidth, edHeight}) {
        box->setRange(1, kMaxSide);
        box->setSuffix(QStringLiteral(" pixels"));
    }
    edWidth->setValue(std::max(width, 1));
    edHeight->setValue(std::max(height, 1));
    cbAspect = new QCheckBox(QStringLiteral("Keep proportions"), this);
    cbAspect->setObjectName(QStringLiteral("cbAspect"));
    cbAspect->setChecked(true);
    connect(edWidth, qOverload<int>(&QSpinBox::valueChanged), this, [this](int w) {
        if (m_updating || !cbAspect->isChecked()) return;
        m_updating = true;
        edHeight->setValue(std::max(1, int(std::lround(w / m_aspect))));
        m_updating = false;
    });
    connect(edHeight, qOverload<int>(&QSpinBox::valueChanged), this, [this](int h) {
        if (m_updating || !cbAspect->isChecked()) return;
        m_updating = true;
        edWidth->setValue(std::max(1, int(std::lround(h * m_aspect))));
        m_updating = false;
    });
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Width:"), edWidth);
    form->addRow(QStringLiteral("Height:"), edHeight);
    form->addRow(QString(), cbAspect);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    KeepOnScreen(this);
}

}  // namespace kv::rerozed
