#pragma once
// What the window and dialog tests share: waiting on a condition with a deadline, answering a
// modal dialog once it is up, and the replaced message and program-start services.
#include <QApplication>
#include <QTimer>
#include <functional>

#include "platform/win/message_dialog.h"
#include "platform/win/program_start.h"
#include "tests/support/wait_until.h"
#include "viewer/tests/player_key.h"

namespace kv::viewer::test {

using kv::test::WaitUntil;

// Runs `answer` on the next modal dialog once it is shown (for commands that run one with exec()).
template <class Dialog>
void WhenModal(std::function<void(Dialog&)> answer) {
    auto* poll = new QTimer(qApp);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<Dialog*>(widget);
            if (dialog && dialog->isVisible() && dialog->isModal()) {
                poll->stop();
                poll->deleteLater();
                answer(*dialog);
                return;
            }
        }
    });
    poll->start();
}

// Messages and program starts recorded; the options key emptied.
class ServicesFixture {
public:
    ServicesFixture() { ResetPlayerKey(); }
    ~ServicesFixture() { ResetPlayerKey(); }
    RecordingMessageDialogService messages;
    RecordingProgramStartService starter;

private:
    ScopedMessageDialogService m_messages{messages};
    ScopedProgramStartService m_starter{starter};
};

}  // namespace kv::viewer::test
