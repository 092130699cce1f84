#pragma once
// Gives the keyboard focus back, when it ends, to the control that had it when it began. A
// command that disables its window while it works, or opens windows of its own, would otherwise
// leave the keys nowhere until the user clicks.
#include <QPointer>
#include <QWidget>

namespace kv::viewer {

class FocusReturn {
public:
    FocusReturn();
    ~FocusReturn();
    FocusReturn(const FocusReturn&) = delete;
    FocusReturn& operator=(const FocusReturn&) = delete;

private:
    QPointer<QWidget> m_focus;
};

}  // namespace kv::viewer
