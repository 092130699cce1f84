#pragma once

#include <memory>

#include "platform/win/message_dialog.h"

class QMessageBox;

namespace kv {

// The QMessageBox implementation of the message dialogs.
class WidgetMessageDialogService : public MessageDialogService {
public:
    int show(const MessageRequest& request) override;
};

// The box that shows `request`, not yet shown.
std::unique_ptr<QMessageBox> NewMessageBox(const MessageRequest& request);

// Makes the message boxes what Messages() answers when no scope installs another service. Every
// program that shows messages calls it at start, and every server that does when it is first
// used: loading this library alone installs nothing, as a link may drop a library nothing calls.
// Safe from any thread; the boxes stay until this library is unloaded.
void InstallMessageBoxes();

}  // namespace kv
