#include "rerozed/forms/widget_edit_dialogs.h"

#include <QFileInfo>
#include <QSpinBox>

#include "platform/routines/orvanta_routines.h"
#include "platform/shell/native_path.h"
#include "platform/win/message_dialog.h"
#include "platform/winwidgets/widget_handles.h"
#include "rerozed/forms/lead_dialog.h"
#include "rerozed/core/save_target.h"
#include "rerozed/forms/modal_focus.h"
#include "rerozed/forms/save_as_dialog.h"
#include "rerozed/forms/size_dialog.h"

namespace kv::rerozed {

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
    SaveAsDialog dialog(owner, folder, fileName);
    SaveChoice choice;
    for (;;) {
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return choice;
        const QString selected = dialog.selectedFiles().first();
        const SaveTarget target = ResolveSaveTarget(selected, dialog.SelectedFormat());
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
