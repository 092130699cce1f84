#include "platform/win/window_handles.h"

#include "platform/win/gui_thread_calls.h"
#include "platform/win/message_router.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace kv {
namespace {

constexpr HWND kFirstHandle = 0x10000;  // well away from 0 and small numbers that look like flags

// Plain pointers: only the GUI thread reads a window out of the table, and the window's own
// destroyed signal (on that thread) takes it out.
struct HandleTable {
    QMutex mutex;
    QHash<HWND, QObject*> windows;
    QHash<QObject*, HWND> handles;
    HWND next = kFirstHandle;

    // The next free number; after the wrap-around, numbers still in use are skipped.
    HWND take() {
        while (next < kFirstHandle || windows.contains(next))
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

HWND HandleOfWindow(QObject* window) {
    if (!window) return 0;
    auto& t = table();
    QMutexLocker lock(&t.mutex);
    const auto it = t.handles.constFind(window);
    if (it != t.handles.cend()) return it.value();
    const HWND handle = t.take();
    t.handles.insert(window, handle);
    t.windows.insert(handle, window);
    QObject::connect(window, &QObject::destroyed, [handle, window] {
        auto& tt = table();
        QMutexLocker l(&tt.mutex);
        tt.windows.remove(handle);
        tt.handles.remove(window);
    });
    return handle;
}

QObject* WindowFromHandle(HWND handle) {
    if (!IsGuiThread()) return nullptr;
    auto& t = table();
    QMutexLocker lock(&t.mutex);
    return t.windows.value(handle, nullptr);
}

bool IsWindow(HWND handle) {
    auto& t = table();
    QMutexLocker lock(&t.mutex);
    return t.windows.contains(handle);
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
