/*
 * Polls every 10 ms for a visible modal window the predicate accepts and runs the test's action on
 * it; the nested loop of a blocking exec() keeps the timer firing until a match is found or the
 * deadline passes.
 */
#include "tests/support/when_modal.h"

#include <QDeadlineTimer>
#include <QTimer>
#include <gtest/gtest.h>

namespace kv::test {

namespace {

QWidget* FindModal(const std::function<bool(QWidget*)>& matches) {
    // The active one first; a dialog under a message box of its own counts too.
    if (QWidget* active = QApplication::activeModalWidget(); active && active->isVisible() && matches(active))
        return active;
    // A matching modal window that is not the active one is still found here.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->isModal() && matches(window))
            return window;
    return nullptr;
}

}  // namespace

void WhenModalWindow(std::function<bool(QWidget*)> matches, std::function<void(QWidget*)> action,
                     const QString& what, int timeoutMs) {
    auto* timer = new QTimer(qApp);  // ends itself below
    const QDeadlineTimer deadline(timeoutMs);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, matches, action, what, deadline] {
        if (QWidget* dialog = FindModal(matches)) {
            timer->stop();
            // deleteLater, not delete, because this lambda is still running inside the timer's
            // signal.
            timer->deleteLater();
            action(dialog);
        } else if (deadline.hasExpired()) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no modal " << what.toStdString() << " appeared";
            // Closing it makes the blocked exec() return to the command under test.
            if (QWidget* other = QApplication::activeModalWidget())
                other->close();
        }
    });
    timer->start(10);
}

}  // namespace kv::test
