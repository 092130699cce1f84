#include "platform/shellverbswidgets/widget_verb_windows.h"

#include "platform/shellverbswidgets/paste_progress_dialog.h"
#include "platform/shellverbswidgets/popup_menu_runner.h"
#include "platform/shellverbswidgets/properties_dialog.h"

namespace kv::shellverbs {
namespace {

// Every process that loads this library shows real menus and verb windows; the library's
// unloading (a server that brought it in) takes them out again.
class DefaultsRegistration {
public:
    DefaultsRegistration() {
        detail::SetDefaultVerbWindows(&windows_);
        detail::SetDefaultMenuRunner(&menus_);
    }
    ~DefaultsRegistration() {
        if (detail::DefaultVerbWindows() == &windows_) detail::SetDefaultVerbWindows(nullptr);
        if (detail::DefaultMenuRunner() == &menus_) detail::SetDefaultMenuRunner(nullptr);
    }

private:
    WidgetVerbWindows windows_;
    PopupMenuRunner menus_;
};
const DefaultsRegistration g_registration;

}  // namespace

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
