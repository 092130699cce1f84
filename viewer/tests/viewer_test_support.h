#pragma once
// What the window and dialog tests share: waiting on a condition with a deadline, answering a
// modal dialog once it is up, and the replaced message and program-start services.
#include "platform/win/message_dialog.h"
#include "platform/win/program_start.h"
#include "tests/support/wait_until.h"
#include "tests/support/when_modal.h"
#include "viewer/tests/player_key.h"

namespace kv::viewer::test {

using kv::test::WaitUntil;
using kv::test::WhenModal;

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
