#include "platform/win/message_router.h"

#include "platform/win/gui_thread_calls.h"
#include "platform/win/window_handles.h"

#include <QCoreApplication>
#include <QEvent>

#include <memory>
#include <mutex>

namespace kv::detail {
namespace {

std::mutex g_routerMutex;
MessageRouter* g_router = nullptr;  // owned by the application object

QEvent::Type RoutedMessageType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

QEvent::Type ServeCallsType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

// A window message on its way to the router: the handle, not the widget.
class RoutedMessageEvent : public QEvent {
public:
    RoutedMessageEvent(HWND handle, UINT msg, WPARAM wParam, LPARAM lParam)
        : QEvent(RoutedMessageType()), handle(handle), msg(msg), wParam(wParam), lParam(lParam) {}
    HWND handle;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

bool PostToRouter(std::unique_ptr<QEvent> event) {
    std::lock_guard lock(g_routerMutex);
    if (!g_router)
        return false;
    QCoreApplication::postEvent(g_router, event.release());  // the event queue owns it now
    return true;
}

}  // namespace

MessageRouter::MessageRouter(QObject* parent) : QObject(parent) {
    std::lock_guard lock(g_routerMutex);
    g_router = this;
}

MessageRouter::~MessageRouter() {
    std::lock_guard lock(g_routerMutex);
    if (g_router == this)
        g_router = nullptr;
}

bool MessageRouter::event(QEvent* event) {
    if (event->type() == RoutedMessageType()) {
        const auto* routed = static_cast<RoutedMessageEvent*>(event);
        DeliverMessage(routed->handle, routed->msg, routed->wParam, routed->lParam);
        return true;
    }
    if (event->type() == ServeCallsType()) {
        ServeSynchronizeCalls();
        return true;
    }
    return QObject::event(event);
}

bool PostRoutedMessage(HWND handle, UINT msg, WPARAM wParam, LPARAM lParam) {
    return PostToRouter(std::make_unique<RoutedMessageEvent>(handle, msg, wParam, lParam));
}

bool WakeGuiThread() {
    return PostToRouter(std::make_unique<QEvent>(ServeCallsType()));
}

LRESULT DeliverMessage(HWND handle, UINT msg, WPARAM wParam, LPARAM lParam) {
    QObject* window = WindowFromHandle(handle);
    if (!window)
        return 0;  // the window went away while the message waited
    WindowMessageEvent message(msg, wParam, lParam);
    QCoreApplication::sendEvent(window, &message);
    return message.result;
}

}  // namespace kv::detail

namespace {
// Made on the GUI thread while the application object is being built, and owned by it.
void CreateMessageRouter() {
    new kv::detail::MessageRouter(QCoreApplication::instance());
}
}  // namespace

Q_COREAPP_STARTUP_FUNCTION(CreateMessageRouter)
