#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "platform/win/scoped_override.h"

class QWidget;

namespace kv {

// The class library's message dialog kinds and buttons, with its result codes.
enum class MsgDlgType { Warning, Error, Information, Confirmation, Custom };
enum MsgDlgButton : unsigned {
    mbYes = 1u << 0, mbNo = 1u << 1, mbOK = 1u << 2, mbCancel = 1u << 3,
    mbAbort = 1u << 4, mbRetry = 1u << 5, mbIgnore = 1u << 6, mbAll = 1u << 7,
    mbNoToAll = 1u << 8, mbYesToAll = 1u << 9,
};
enum ModalResult : int {
    mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5,
    mrYes = 6, mrNo = 7, mrAll = 8, mrNoToAll = 9, mrYesToAll = 10,
};

struct MessageRequest {
    QString text;       // bare CR line breaks kept as the programs wrote them
    QString caption;    // empty: the application title
    MsgDlgType type = MsgDlgType::Information;
    unsigned buttons = mbOK;
    bool plainBox = false;  // a plain message box rather than the message dialog
    QWidget* parent = nullptr;
    // Without a parent: owned by whichever window is active when the message is shown.
    bool ownedByActiveWindow = false;
};

// Every message dialog of the programs goes through this service, so headless tests can read
// the texts and answer them. The boxes themselves are widgets: WidgetMessageDialogService
// (platform/winwidgets) shows them, and is the default in every process that loads that library.
// A process without it (a headless tool or test) shows nothing and answers as a message that
// could not be shown.
class MessageDialogService {
public:
    virtual ~MessageDialogService() = default;
    virtual int show(const MessageRequest& request) = 0;
};

// A test double: records every request and answers from a queue (default: the first button).
class RecordingMessageDialogService : public MessageDialogService {
public:
    int show(const MessageRequest& request) override;
    std::vector<MessageRequest> shown;
    std::vector<int> answers;  // taken front first
};

MessageDialogService& Messages();
// What a message that could not be shown answers: mrCancel when the buttons offer Cancel, else
// mrNone.
int UnshownMessageResult(unsigned buttons);

namespace detail {
// The service Messages() answers when none is installed for a scope; nullptr for none. Set when
// a program or server installs the message boxes (InstallMessageBoxes), and cleared when the
// library that shows them is unloaded.
void SetDefaultMessageDialogService(MessageDialogService* service);
MessageDialogService* DefaultMessageDialogService();
}  // namespace detail
// Installs a replacement for the current scope; restores the previous one when destroyed.
class ScopedMessageDialogService : public ScopedOverride<MessageDialogService> {
public:
    explicit ScopedMessageDialogService(MessageDialogService& service);
};

// The class library's MessageDlg: text, type, buttons, help context 0. From a worker thread the
// GUI thread shows it (Synchronize); a worker asked to stop, or a program without widgets, gets
// mrCancel when the buttons offer Cancel, else mrNone.
int MessageDlg(const QString& text, MsgDlgType type, unsigned buttons, int helpContext = 0);
// The same, owned by `owner`'s window rather than whichever window is active: a program whose
// window may not be active yet (or stays on top) keeps its messages above it.
int MessageDlg(QWidget* owner, const QString& text, MsgDlgType type, unsigned buttons, int helpContext = 0);
// A plain message box with its own caption (answers IDOK = 1).
int ShowMessageBox(const QString& text, const QString& caption, QWidget* parent = nullptr);
// Text for display: bare CR line breaks become LF.
QString DisplayText(const QString& text);

}  // namespace kv
