#pragma once
// The edit dialogs as the user sees them.
#include "rerozed/core/edit_dialogs.h"

namespace kv::rerozed {

class WidgetEditDialogs : public EditDialogs {
public:
    int runEffect(QWidget* owner, Effect effect, const QImage& picture, int* strength) override;
    int runSize(QWidget* owner, bool resample, int* width, int* height) override;
    SaveChoice runSave(QWidget* owner, const QString& folder, const QString& fileName) override;
    QString browseFolder(QWidget* owner, const QString& title) override;
};

}  // namespace kv::rerozed
