#pragma once
// Gives a control of a form its object name (the name tests and tools find it by) and hands it
// back, so a control is made, named and stored in one line.
#include <QLatin1String>

namespace kv::viewer {

template <typename T>
T* Named(T* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

}  // namespace kv::viewer
