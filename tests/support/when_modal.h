#pragma once
// Acting on a modal dialog from a test: the command under test runs the dialog with exec() and
// returns only once it is closed, so the answer has to be queued before the command starts.
#include <QApplication>
#include <QString>
#include <QWidget>

#include <functional>
#include <type_traits>

namespace kv::test {

// Runs `action` on the first visible modal window that `matches` accepts once one runs (looked
// for every 10 ms). When none came within `timeoutMs`, the test fails and the modal window that
// runs instead, if any, is closed, so the test does not hang.
void WhenModalWindow(std::function<bool(QWidget*)> matches, std::function<void(QWidget*)> action,
                     const QString& what, int timeoutMs = 30000);

// The same for a dialog of class W; `action` takes a W* or a W&.
template <class W, class Action>
void WhenModal(Action action) {
    WhenModalWindow([](QWidget* window) { return qobject_cast<W*>(window) != nullptr; },
                    [action](QWidget* window) {
                        auto* dialog = static_cast<W*>(window);
                        if constexpr (std::is_invocable_v<Action, W&>)
                            action(*dialog);
                        else
                            action(dialog);
                    },
                    QString::fromLatin1(W::staticMetaObject.className()));
}

// The same for a window by its objectName, for dialogs whose class lives in another library copy
// (a server loaded with dlopen holds its own).
inline void WhenModalNamed(const QString& name, std::function<void(QWidget*)> action) {
    WhenModalWindow([name](QWidget* window) { return window->objectName() == name; }, std::move(action), name);
}

}  // namespace kv::test
