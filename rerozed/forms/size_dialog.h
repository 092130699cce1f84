#pragma once
// New width and height for Resize (nearest pixel) or Resample (smooth), aspect kept on request.
#include <QDialog>

class QCheckBox;
class QSpinBox;

namespace kv::rerozed {

class SizeDialog : public QDialog {
    Q_OBJECT
public:
    SizeDialog(bool resample, int width, int height, QWidget* parent = nullptr);

    QSpinBox* edWidth = nullptr;
    QSpinBox* edHeight = nullptr;
    QCheckBox* cbAspect = nullptr;

private:
    double m_aspect = 1.0;
    bool m_updating = false;
};

}  // namespace kv::rerozed
