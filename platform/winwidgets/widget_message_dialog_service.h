#pragma once

#include "platform/win/message_dialog.h"

namespace kv {

// The QMessageBox implementation of the message dialogs. Loading this library makes it the
// service Messages() answers when no other is installed for a scope.
class WidgetMessageDialogService : public MessageDialogService {
public:
    int show(const MessageRequest& request) override;
};

}  // namespace kv
