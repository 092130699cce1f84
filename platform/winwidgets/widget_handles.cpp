/*
 * Widget wrappers over the handle table; a lookup answers only objects that cast to QWidget.
 */
#include "platform/winwidgets/widget_handles.h"

#include <QWidget>

namespace kv {

HWND HandleOf(QWidget* widget) { return HandleOfWindow(widget); }

QWidget* WidgetFromHandle(HWND handle) { return qobject_cast<QWidget*>(WindowFromHandle(handle)); }

}  // namespace kv
