#pragma once
// What a test's recorded message boxes said.
#include <QStringList>

#include "platform/win/message_dialog.h"

namespace kv::test {

// The texts of the message boxes shown so far, first first.
inline QStringList ShownTexts(const RecordingMessageDialogService& messages) {
    QStringList texts;
    for (const MessageRequest& request : messages.shown) texts << request.text;
    return texts;
}

}  // namespace kv::test
