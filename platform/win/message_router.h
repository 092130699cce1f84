#pragma once
// The one object on the GUI thread that window messages and Synchronize calls from other threads
// go through: it resolves window handles there, so no thread but the GUI thread ever touches a
// widget. Made when the first message is posted, owned by the application object. Internal to
// the window layer.
#include <QObject>

#include "platform/win/wintypes.h"

namespace kv::detail {

class MessageRouter : public QObject {
public:
    MessageRouter();
    ~MessageRouter() override;

protected:
    bool event(QEvent* event) override;
};

// Queues the message for the window, resolved on the GUI thread; false without an application.
bool PostRoutedMessage(HWND handle, UINT msg, WPARAM wParam, LPARAM lParam);
// Makes the GUI thread serve the Synchronize calls queued so far; false without an application.
bool WakeGuiThread();
// Delivers a message to the window now; on the GUI thread only. 0 for a handle that is gone.
LRESULT DeliverMessage(HWND handle, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace kv::detail
