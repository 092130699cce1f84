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

// The router belongs to the application's thread and is owned by the application object,
// whichever thread first posts: a server that brings this library in on a worker thread must
// not leave the router on that thread.
MessageRouter* MakeRouter(QCoreApplication& app) {
    auto* router = new MessageRouter;
    if (router->thread() == app.thread()) {
        router->setParent(&app);
    } else {
        router->moveToThread(app.thread());
        // A parent is set on the thread both live in.
        QMetaObject::invokeMethod(&app, [router, &app] { router->setParent(&app); }, Qt::QueuedConnection);
    }
    return router;
}

bool PostToRouter(std::unique_ptr<QEvent> event) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    std::lock_guard lock(g_routerMutex);
    if (!g_router)
        g_router = MakeRouter(*app);
    QCoreApplication::postEvent(g_router, event.release());  // the event queue owns it now
    return true;
}

}  // namespace

MessageRouter::MessageRouter() = default;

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
