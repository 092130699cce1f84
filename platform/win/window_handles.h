#pragma once

#include <QEvent>
#include <QObject>

#include "platform/win/wintypes.h"

namespace kv {

// A process-wide table that gives windows 32-bit handles, so handles can cross COM boundaries
// and be stored as plain numbers. A window is whatever object takes WindowMessageEvent; in the
// programs it is a widget, named through HandleOf and WidgetFromHandle
// (platform/winwidgets/widget_handles.h), while this table itself needs no widgets, so headless
// code can post and send messages. A handle stays valid until its window is destroyed; numbers
// are not reused while their window lives, even after they wrap around.
HWND HandleOfWindow(QObject* window);      // assigns a handle on first use; 0 for nullptr
// The window of a handle, on the GUI thread only: nullptr when unknown or destroyed, and on any
// other thread (a window is never used off its own thread; post or send it a message instead).
QObject* WindowFromHandle(HWND handle);
// Whether the handle names a live window; any thread.
bool IsWindow(HWND handle);

// The event that carries a window message. Widgets that take messages handle it in event().
class WindowMessageEvent : public QEvent {
public:
    static QEvent::Type eventType();
    WindowMessageEvent(UINT msg, WPARAM wParam, LPARAM lParam)
        : QEvent(eventType()), msg(msg), wParam(wParam), lParam(lParam) {}
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT result = 0;
};

namespace detail {
// The number the next new handle tries first, for tests of the wrap-around.
void SetNextWindowHandle(HWND next);
}  // namespace detail

}  // namespace kv

// Queue a message for the window, from any thread; answers FALSE when the handle is not a live
// window. The handle is resolved when the message is delivered on the GUI thread, and a message
// whose window has gone by then is dropped.
BOOL PostMessage(HWND handle, UINT msg, WPARAM wParam, LPARAM lParam);
// Deliver a message now and answer its result. From another thread the GUI thread delivers it
// (through Synchronize) while the caller waits; 0 when the window is gone or the calling worker
// has been asked to stop.
LRESULT SendMessage(HWND handle, UINT msg, WPARAM wParam, LPARAM lParam);
