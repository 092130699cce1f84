#pragma once
// The dialogs the quick viewer's editing asks, behind one interface so tests answer them.
#include <QImage>
#include <QString>

#include "rerozed/core/picture_effects.h"

class QWidget;

namespace kv::rerozed {

// What the dialogs answer: 1 confirmed, -150 cancelled, anything else a failure.
inline constexpr int kDialogConfirmed = 1;
inline constexpr int kDialogCancelled = -150;

// Save types in the order the save dialog offers them, by the imaging layer's format number.
inline constexpr int kSaveFormats[] = {3, 75, 73, 69};  // TIF, PNG, JPEG, BMP

struct SaveChoice {
    int answer = kDialogCancelled;
    QString path;
    int format = 73;
};

class EditDialogs {
public:
    virtual ~EditDialogs() = default;
    // An adjustment with a live preview of `picture`; `strength` comes in as the start value.
    virtual int runEffect(QWidget* owner, Effect effect, const QImage& picture, int* strength) = 0;
    // New width and height, preset to the picture's.
    virtual int runSize(QWidget* owner, bool resample, int* width, int* height) = 0;
    // "Save File" in `folder` with `fileName` proposed; the answer names the path and type.
    virtual SaveChoice runSave(QWidget* owner, const QString& folder, const QString& fileName) = 0;
    // A folder, or empty when cancelled.
    virtual QString browseFolder(QWidget* owner, const QString& title) = 0;
};

}  // namespace kv::rerozed
