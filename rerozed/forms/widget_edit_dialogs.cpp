#include "rerozed/forms/widget_edit_dialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QSpinBox>

#include <algorithm>
#include <iterator>

#include "platform/routines/orvanta_routines.h"
#include "platform/shell/native_path.h"
#include "platform/win/message_dialog.h"
#include "platform/winwidgets/widget_handles.h"
#include "rerozed/forms/lead_dialog.h"
#include "rerozed/core/save_target.h"
#include "rerozed/forms/modal_focus.h"
#include "rerozed/forms/size_dialog.h"

namespace kv::rerozed {
namespace {

// Filters in the order of kSaveFormats.
const char* const kSaveFilters[] = {"TIFF (*.tif *.tiff)", "PNG (*.png)", "JPEG (*.jpg *.jpeg)", "Windows Bitmap (*.bmp)"};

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
    const auto formatOf = [filters](const QString& filter) {
        return kSaveFormats[std::max<qsizetype>(0, filters.indexOf(filter))];
    };
    QFileDialog dialog(owner, QStringLiteral("Save File"), folder);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(filters);
    // Propose the type of the picture's own extension.
    const auto own = std::find(std::begin(kSaveFormats), std::end(kSaveFormats), SaveFormatOfName(fileName));
    const int type = own == std::end(kSaveFormats) ? 2 : int(own - std::begin(kSaveFormats));
    dialog.selectNameFilter(filters.at(type));
    dialog.selectFile(fileName);
    // The first Return saves: the dialog opens with the keys, in its name box.
    new ModalFocus(&dialog, dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")));
    dialog.setDefaultSuffix(SaveSuffixOf(kSaveFormats[type]));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog, formatOf](const QString& filter) { dialog.setDefaultSuffix(SaveSuffixOf(formatOf(filter))); });
    SaveChoice choice;
    for (;;) {
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return choice;
        const QString selected = dialog.selectedFiles().first();
        const SaveTarget target = ResolveSaveTarget(selected, formatOf(dialog.selectedNameFilter()));
        // The dialog asked about replacing the name it was given, not the one with the type's
        // extension added.
        if (target.path != selected && kv::shell::PathExists(target.path) &&
            MessageDlg(owner, QStringLiteral("%1 already exists.\rDo you want to replace it?")
                                  .arg(kv::shell::DisplayTextOfPath(QFileInfo(target.path).fileName())),
                       MsgDlgType::Confirmation, mbYes | mbNo) != mrYes) {
            dialog.selectFile(QFileInfo(target.path).fileName());
            continue;
        }
        choice.answer = kDialogConfirmed;
        choice.path = target.path;
        choice.format = target.format;
        return choice;
    }
}

QString WidgetEditDialogs::browseFolder(QWidget* owner, const QString& title) {
    QString folder;
    OrvantaRoutines::BrowseForFolder(title, OrvantaRoutines::BIF_RETURNONLYFSDIRS, QString(), HandleOf(owner), folder);
    return folder;
}

}  // namespace kv::rerozed
