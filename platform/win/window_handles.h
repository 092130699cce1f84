#pragma once

#include <QEvent>
#include <QPointer>
#include <QWidget>

#include "platform/win/wintypes.h"

namespace kv {

// A process-wide table that gives widgets 32-bit handles, so handles can cross COM boundaries
// and be stored as plain numbers. A handle stays valid until its widget is destroyed.
HWND HandleOf(QWidget* widget);            // assigns a handle on first use; 0 for nullptr
QWidget* WidgetFromHandle(HWND handle);    // nullptr when unknown or destroyed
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

}  // namespace kv

// Queue a message for the window; answers FALSE when the handle is not a live window.
BOOL PostMessage(HWND handle, UINT msg, WPARAM wParam, LPARAM lParam);
// Deliver a message now (on the calling thread, which must be the window's thread; from another
// thread the call is carried out on the main thread and waited for) and answer its result.
LRESULT SendMessage(HWND handle, UINT msg, WPARAM wParam, LPARAM lParam);
