#pragma once

#include "platform/shellverbs/verb_windows.h"

namespace kv::shellverbs {

// The verbs' windows as widgets: PasteProgressDialog and PropertiesDialog. Loading this library
// makes them, and PopupMenuRunner's menus, the defaults of the verbs.
class WidgetVerbWindows : public VerbWindows {
public:
    std::unique_ptr<TransferProgressWindow> transferProgress(QWidget* owner) override;
    bool showProperties(const QStringList& paths, QWidget* owner) override;
};

}  // namespace kv::shellverbs
