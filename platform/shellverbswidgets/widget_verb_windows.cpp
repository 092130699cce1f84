#include "platform/shellverbswidgets/widget_verb_windows.h"

#include "platform/shellverbswidgets/paste_progress_dialog.h"
#include "platform/shellverbswidgets/properties_dialog.h"

namespace kv::shellverbs {
namespace {

// The installed windows live as long as this library: a server that brought the
// library in takes them out again when it is unloaded.
class InstalledVerbWindows {
public:
    ~InstalledVerbWindows() {
        if (detail::DefaultVerbWindows() == &windows) detail::SetDefaultVerbWindows(nullptr);
    }
    WidgetVerbWindows windows;
};

}  // namespace

void InstallVerbWindows() {
    static InstalledVerbWindows installed;
    detail::SetDefaultVerbWindows(&installed.windows);
}

std::unique_ptr<TransferProgressWindow> WidgetVerbWindows::transferProgress(QWidget* owner) {
    return std::make_unique<PasteProgressDialog>(owner);
}

bool WidgetVerbWindows::showProperties(const QStringList& paths, QWidget* owner) {
    auto* dialog = new PropertiesDialog(paths, owner);  // deletes itself when closed
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    return true;
}

}  // namespace kv::shellverbs
