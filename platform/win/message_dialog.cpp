#include "platform/win/message_dialog.h"

#include "platform/win/gui_thread_calls.h"

#include <atomic>
#include <vector>

namespace kv {
namespace {
MessageDialogService* g_current = nullptr;
// Set from a library's load and unload, which may come on any thread.
std::atomic<MessageDialogService*> g_default{nullptr};

// Buttons in the order the first one is chosen.
struct ButtonResult {
    unsigned flag;
    int result;
};
const ButtonResult kButtonResults[] = {
    {mbYes, mrYes},     {mbNo, mrNo},         {mbOK, mrOk},       {mbCancel, mrCancel},
    {mbAbort, mrAbort}, {mbRetry, mrRetry},   {mbIgnore, mrIgnore}, {mbAll, mrAll},
    {mbNoToAll, mrNoToAll}, {mbYesToAll, mrYesToAll},
};

int firstButtonResult(unsigned buttons) {
    for (const auto& b : kButtonResults)
        if (buttons & b.flag) return b.result;
    return mrOk;
}

// Where no library shows message boxes, nothing is shown.
class UnshownMessageDialogService : public MessageDialogService {
public:
    int show(const MessageRequest& request) override { return UnshownMessageResult(request.buttons); }
};

// Message boxes are widgets: a worker's message is shown by the GUI thread while the worker
// waits, and a worker asked to stop gets the not-shown answer.
int showOnGuiThread(const MessageRequest& request) {
    int result = mrNone;
    const int done = Synchronize([&] { result = Messages().show(request); });
    return done == kSynchronized ? result : UnshownMessageResult(request.buttons);
}
}  // namespace

QString DisplayText(const QString& text) {
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}

int UnshownMessageResult(unsigned buttons) { return buttons & mbCancel ? mrCancel : mrNone; }

int RecordingMessageDialogService::show(const MessageRequest& request) {
    shown.push_back(request);
    if (!answers.empty()) {
        const int answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
    return firstButtonResult(request.buttons);
}

namespace detail {
void SetDefaultMessageDialogService(MessageDialogService* service) { g_default = service; }
MessageDialogService* DefaultMessageDialogService() { return g_default; }
}  // namespace detail

MessageDialogService& Messages() {
    static UnshownMessageDialogService unshown;
    if (g_current) return *g_current;
    MessageDialogService* fallback = g_default;
    return fallback ? *fallback : unshown;
}

ScopedMessageDialogService::ScopedMessageDialogService(MessageDialogService& service)
    : ScopedOverride(g_current, service) {}

int MessageDlg(const QString& text, MsgDlgType type, unsigned buttons, int /*helpContext*/) {
    MessageRequest request;
    request.text = text;
    request.type = type;
    request.buttons = buttons;
    request.ownedByActiveWindow = true;
    return showOnGuiThread(request);
}

int MessageDlg(QWidget* owner, const QString& text, MsgDlgType type, unsigned buttons, int /*helpContext*/) {
    MessageRequest request;
    request.text = text;
    request.type = type;
    request.buttons = buttons;
    request.parent = owner;
    request.ownedByActiveWindow = owner == nullptr;
    return showOnGuiThread(request);
}

int ShowMessageBox(const QString& text, const QString& caption, QWidget* parent) {
    MessageRequest request;
    request.text = text;
    request.caption = caption;
    request.buttons = mbOK;
    request.plainBox = true;
    request.parent = parent;
    return showOnGuiThread(request);
}

}  // namespace kv
