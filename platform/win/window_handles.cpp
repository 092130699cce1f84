#include "platform/win/window_handles.h"

#include "platform/win/gui_thread_calls.h"
#include "platform/win/message_router.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace kv {
namespace {

constexpr HWND kFirstHandle = 0x10000;  // well away from 0 and small numbers that look like flags

// Plain pointers: only the GUI thread reads a widget out of the table, and the widget's own
// destroyed signal (on that thread) takes it out.
struct HandleTable {
    QMutex mutex;
    QHash<HWND, QWidget*> widgets;
    QHash<QWidget*, HWND> handles;
    HWND next = kFirstHandle;

    // The next free number; after the wrap-around, numbers still in use are skipped.
    HWND take() {
        while (next < kFirstHandle || widgets.contains(next))
            next += 4;
        const HWND handle = next;
        next += 4;
        return handle;
    }
};

HandleTable& table() {
    static HandleTable t;
    return t;
}

}  // namespace

QEvent::Type WindowMessageEvent::eventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

HWND HandleOf(QWidget* widget) {
    if (!widget) return 0;
    auto& t = table();
    QMutexLocker lock(&t.mutex);
    const auto it = t.handles.constFind(widget);
    if (it != t.handles.cend()) return it.value();
    const HWND handle = t.take();
    t.handles.insert(widget, handle);
    t.widgets.insert(handle, widget);
    QObject::connect(widget, &QObject::destroyed, [handle, widget] {
        auto& tt = table();
        QMutexLocker l(&tt.mutex);
        tt.widgets.remove(handle);
        tt.handles.remove(widget);
    });
    return handle;
}

QWidget* WidgetFromHandle(HWND handle) {
    if (!IsGuiThread()) return nullptr;
    auto& t = table();
    QMutexLocker lock(&t.mutex);
    return t.widgets.value(handle, nullptr);
}

bool IsWindow(HWND handle) {
    auto& t = table();
    QMutexLocker lock(&t.mutex);
    return t.widgets.contains(handle);
}

namespace detail {
void SetNextWindowHandle(HWND next) {
    auto& t = table();
    QMutexLocker lock(&t.mutex);
    t.next = next;
}
}  // namespace detail

}  // namespace kv

BOOL PostMessage(HWND handle, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!kv::IsWindow(handle)) return FALSE;
    return kv::detail::PostRoutedMessage(handle, msg, wParam, lParam) ? TRUE : FALSE;
}

LRESULT SendMessage(HWND handle, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (kv::IsGuiThread()) return kv::detail::DeliverMessage(handle, msg, wParam, lParam);
    if (!kv::IsWindow(handle)) return 0;
    LRESULT result = 0;
    const int done = kv::Synchronize([&] { result = kv::detail::DeliverMessage(handle, msg, wParam, lParam); });
    return done == kv::kSynchronized ? result : 0;
}
