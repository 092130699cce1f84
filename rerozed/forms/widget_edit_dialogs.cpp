#include "rerozed/forms/widget_edit_dialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QSpinBox>

#include "platform/routines/orvanta_routines.h"
#include "platform/winwidgets/widget_handles.h"
#include "rerozed/forms/lead_dialog.h"
#include "rerozed/forms/modal_focus.h"
#include "rerozed/forms/size_dialog.h"

namespace kv::rerozed {
namespace {

// Filters in the order of kSaveFormats.
const char* const kSaveFilters[] = {"TIFF (*.tif *.tiff)", "PNG (*.png)", "JPEG (*.jpg *.jpeg)", "Windows Bitmap (*.bmp)"};
const char* const kSaveSuffixes[] = {"tif", "png", "jpg", "bmp"};

}  // namespace

int WidgetEditDialogs::runEffect(QWidget* owner, Effect effect, const QImage& picture, int* strength) {
    TLeadDialog dialog(effect, picture, *strength, owner);
    new ModalFocus(&dialog, nullptr);
    if (dialog.exec() != QDialog::Accepted) return kDialogCancelled;
    *strength = dialog.strength();
    return kDialogConfirmed;
}

int WidgetEditDialogs::runSize(QWidget* owner, bool resample, int* width, int* height) {
    SizeDialog dialog(resample, *width, *height, owner);
    new ModalFocus(&dialog, nullptr);
    if (dialog.exec() != QDialog::Accepted) return kDialogCancelled;
    *width = dialog.edWidth->value();
    *height = dialog.edHeight->value();
    return kDialogConfirmed;
}

SaveChoice WidgetEditDialogs::runSave(QWidget* owner, const QString& folder, const QString& fileName) {
    QStringList filters;
    for (const char* filter : kSaveFilters) filters << QString::fromLatin1(filter);
    QFileDialog dialog(owner, QStringLiteral("Save File"), folder);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(filters);
    // Propose the type of the picture's own extension.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    int type = 2;
    for (int i = 0; i < 4; ++i)
        if (suffix == QLatin1String(kSaveSuffixes[i]) || (i == 2 && suffix == QLatin1String("jpeg")) ||
            (i == 0 && suffix == QLatin1String("tiff")))
            type = i;
    dialog.selectNameFilter(filters.at(type));
    dialog.selectFile(fileName);
    // The first Return saves: the dialog opens with the keys, in its name box.
    new ModalFocus(&dialog, dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")));
    dialog.setDefaultSuffix(QString::fromLatin1(kSaveSuffixes[type]));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, filters](const QString& filter) {
        dialog.setDefaultSuffix(QString::fromLatin1(kSaveSuffixes[std::max<qsizetype>(0, filters.indexOf(filter))]));
    });
    SaveChoice choice;
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return choice;
    choice.answer = kDialogConfirmed;
    choice.path = dialog.selectedFiles().first();
    choice.format = kSaveFormats[std::max<qsizetype>(0, filters.indexOf(dialog.selectedNameFilter()))];
    return choice;
}

QString WidgetEditDialogs::browseFolder(QWidget* owner, const QString& title) {
    QString folder;
    OrvantaRoutines::BrowseForFolder(title, OrvantaRoutines::BIF_RETURNONLYFSDIRS, QString(), HandleOf(owner), folder);
    return folder;
}

}  // namespace kv::rerozed
