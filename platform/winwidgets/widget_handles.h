#pragma once
// Window handles of widgets: the programs' windows are widgets, and these name them in the
// process-wide handle table (platform/win/window_handles.h), which itself needs no widgets.
#include "platform/win/window_handles.h"

class QWidget;

namespace kv {

// Assigns a handle on first use; 0 for nullptr.
HWND HandleOf(QWidget* widget);
// The widget of a handle, on the GUI thread only: nullptr when unknown, destroyed or not a
// widget, and on any other thread (a widget is never used off its own thread; post or send it a
// message instead).
QWidget* WidgetFromHandle(HWND handle);

}  // namespace kv
