#include "platform/win/window_handles.h"

#include <QCoreApplication>
#include <QHash>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

namespace kv {
namespace {

struct HandleTable {
    QMutex mutex;
    QHash<HWND, QPointer<QWidget>> widgets;
    QHash<QWidget*, HWND> handles;
    HWND next = 0x10000;  // well away from 0 and small numbers that look like flags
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
    auto it = t.handles.find(widget);
    if (it != t.handles.end() && t.widgets.value(it.value())) return it.value();
    const HWND handle = t.next;
    t.next += 4;
    t.handles.insert(widget, handle);
    t.widgets.insert(handle, QPointer<QWidget>(widget));
    QObject::connect(widget, &QObject::destroyed, [handle, widget] {
        auto& tt = table();
        QMutexLocker l(&tt.mutex);
        tt.widgets.remove(handle);
        tt.handles.remove(widget);
    });
    return handle;
}

QWidget* WidgetFromHandle(HWND handle) {
    auto& t = table();
    QMutexLocker lock(&t.mutex);
    return t.widgets.value(handle).data();
}

bool IsWindow(HWND handle) { return WidgetFromHandle(handle) != nullptr; }

}  // namespace kv

BOOL PostMessage(HWND handle, UINT msg, WPARAM wParam, LPARAM lParam) {
    QWidget* widget = kv::WidgetFromHandle(handle);
    if (!widget) return FALSE;
    QCoreApplication::postEvent(widget, new kv::WindowMessageEvent(msg, wParam, lParam));
    return TRUE;
}

LRESULT SendMessage(HWND handle, UINT msg, WPARAM wParam, LPARAM lParam) {
    QWidget* widget = kv::WidgetFromHandle(handle);
    if (!widget) return 0;
    LRESULT result = 0;
    auto deliver = [&] {
        kv::WindowMessageEvent event(msg, wParam, lParam);
        QCoreApplication::sendEvent(widget, &event);
        result = event.result;
    };
    if (QThread::currentThread() == widget->thread()) {
        deliver();
    } else {
        QMetaObject::invokeMethod(widget, deliver, Qt::BlockingQueuedConnection);
    }
    return result;
}
