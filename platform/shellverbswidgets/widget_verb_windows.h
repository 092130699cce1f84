#pragma once

#include "platform/shellverbs/verb_windows.h"

namespace kv::shellverbs {

// The verbs' windows as widgets: PasteProgressDialog and PropertiesDialog.
class WidgetVerbWindows : public VerbWindows {
public:
    std::unique_ptr<TransferProgressWindow> transferProgress(QWidget* owner) override;
    bool showProperties(const QStringList& paths, QWidget* owner) override;
};

// Makes the paste's progress window and the properties window what the verbs open. A program
// calls it at start: loading this library alone installs nothing, as a link may drop a library
// nothing calls. The windows stay until this library is unloaded.
void InstallVerbWindows();

}  // namespace kv::shellverbs
