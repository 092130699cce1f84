// The main window's options command: the options dialog, and what its answers change in the file
// list, the preview's background and the kind labels.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>

#include "explorer/listview/explorer_list_view.h"
#include "viewer/forms/fm_viewer.h"
#include "viewer/forms/frm_preferences.h"
#include "viewer/widgets/focus_return.h"

namespace kv::viewer {

void TfmViewer::lbFileFormatsClick(QLabel* label) { btOptionsClick(label); }

void TfmViewer::btOptionsClick(QObject* sender) {
    const FocusReturn focusReturn;
    TfrmPreferences dialog(Filters, this);
    dialog.PresetSizes(ExplorerListView->ThumbWidth(), ExplorerListView->ThumbHeight(),
                       ExplorerListView->ThumbSpaceWidth(), ExplorerListView->ThumbSpaceHeight());
    dialog.SetBackColor(sbPreview->palette().color(sbPreview->backgroundRole()));
    if (auto* label = qobject_cast<QLabel*>(sender)) dialog.StartPage = label->property("Tag").toInt();
    if (dialog.exec() != QDialog::Accepted) return;

    bool refresh = false;
    const int width = dialog.edWidth->text().toInt(), height = dialog.edHeight->text().toInt();
    const int spaceWidth = dialog.edThumbSpaceWidth->text().toInt(),
              spaceHeight = dialog.edThumbSpaceHeight->text().toInt();
    if (width != ExplorerListView->ThumbWidth() || height != ExplorerListView->ThumbHeight() ||
        spaceWidth != ExplorerListView->ThumbSpaceWidth() || spaceHeight != ExplorerListView->ThumbSpaceHeight()) {
        BusySwitch::Off busy(PreviewEvents);
        ExplorerListView->SetThumbSize(width, height, spaceWidth, spaceHeight);
        refresh = true;
    }
    QPalette palette = sbPreview->palette();
    palette.setColor(QPalette::Window, dialog.BackColor());
    sbPreview->setPalette(palette);
    sbPreview->setBackgroundRole(QPalette::Window);
    ShowFileDetails(ExplorerListView->GetSelectedPath());
    FiltersDisabled = dialog.cbDisableFilters->isChecked();
    ExplorerListView->SetFastScroll(dialog.rbDisplayOnDemand->isChecked());
    if (FiltersDisabled) {
        ShowKindLabels(false);
        ExplorerListView->Filters().Clear();
        Filters.FiltersCleared();
    } else if (dialog.Changed) {
        ShowKindLabels(false);
        ApplyKindFilters(fsGeneral, true);
    }
    if (refresh) ExplorerListView->RefreshList();
}

}  // namespace kv::viewer
