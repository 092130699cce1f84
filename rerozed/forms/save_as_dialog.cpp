#include "rerozed/forms/save_as_dialog.h"

#include <QLineEdit>

#include <algorithm>
#include <iterator>

#include "platform/desktop/screen_fit.h"
#include "platform/routines/file_dialog_columns.h"
#include "rerozed/core/edit_dialogs.h"
#include "rerozed/core/save_target.h"
#include "rerozed/forms/modal_focus.h"

namespace kv::rerozed {
namespace {

// Filters in the order of kSaveFormats.
const char* const kSaveFilters[] = {"TIFF (*.tif *.tiff)", "PNG (*.png)", "JPEG (*.jpg *.jpeg)", "Windows Bitmap (*.bmp)"};

int FormatOfFilter(const QString& filter) {
    const auto* found = std::find_if(std::begin(kSaveFilters), std::end(kSaveFilters),
                                     [&filter](const char* f) { return filter == QLatin1String(f); });
    return kSaveFormats[found == std::end(kSaveFilters) ? 0 : found - std::begin(kSaveFilters)];
}

}  // namespace

SaveAsDialog::SaveAsDialog(QWidget* owner, const QString& folder, const QString& fileName)
    : QFileDialog(owner, QStringLiteral("Save File"), folder) {
    setObjectName(QStringLiteral("SaveAsDialog"));
    QStringList filters;
    for (const char* filter : kSaveFilters) filters << QString::fromLatin1(filter);
    setAcceptMode(QFileDialog::AcceptSave);
    setNameFilters(filters);
    // Propose the type of the picture's own extension.
    const auto own = std::find(std::begin(kSaveFormats), std::end(kSaveFormats), SaveFormatOfName(fileName));
    const int type = own == std::end(kSaveFormats) ? 2 : int(own - std::begin(kSaveFormats));
    selectNameFilter(filters.at(type));
    selectFile(fileName);
    // The first Return saves: the dialog opens with the keys, in its name box.
    new ModalFocus(this, findChild<QLineEdit*>(QStringLiteral("fileNameEdit")));
    setDefaultSuffix(SaveSuffixOf(kSaveFormats[type]));
    connect(this, &QFileDialog::filterSelected, this,
            [this](const QString& filter) { setDefaultSuffix(SaveSuffixOf(FormatOfFilter(filter))); });
    // Qt's own dialog opens at a size made for a large screen; on a small one it is made smaller.
    ShowFileColumnsWhole(this);
    KeepOnScreen(this);
}

int SaveAsDialog::SelectedFormat() const { return FormatOfFilter(selectedNameFilter()); }

}  // namespace kv::rerozed
