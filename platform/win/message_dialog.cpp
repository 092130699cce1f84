#include "platform/win/message_dialog.h"

#include "platform/win/gui_thread_calls.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <vector>

namespace kv {
namespace {
MessageDialogService* g_current = nullptr;

struct ButtonInfo {
    unsigned flag;
    QMessageBox::StandardButton standard;
    int result;
};
const ButtonInfo kButtons[] = {
    {mbYes, QMessageBox::Yes, mrYes},       {mbNo, QMessageBox::No, mrNo},
    {mbOK, QMessageBox::Ok, mrOk},          {mbCancel, QMessageBox::Cancel, mrCancel},
    {mbAbort, QMessageBox::Abort, mrAbort}, {mbRetry, QMessageBox::Retry, mrRetry},
    {mbIgnore, QMessageBox::Ignore, mrIgnore}, {mbAll, QMessageBox::YesToAll, mrAll},
    {mbNoToAll, QMessageBox::NoToAll, mrNoToAll}, {mbYesToAll, QMessageBox::YesToAll, mrYesToAll},
};

int firstButtonResult(unsigned buttons) {
    for (const auto& b : kButtons)
        if (buttons & b.flag) return b.result;
    return mrOk;
}

// What a message that could not be shown answers.
int notShownResult(unsigned buttons) { return buttons & mbCancel ? mrCancel : mrNone; }

// Message boxes are widgets: a worker's message is shown by the GUI thread while the worker
// waits, and a worker asked to stop gets the not-shown answer.
int showOnGuiThread(MessageRequest request, bool parentIsActiveWindow) {
    int result = mrNone;
    const int done = Synchronize([&] {
        if (parentIsActiveWindow) request.parent = QApplication::activeWindow();
        result = Messages().show(request);
    });
    return done == kSynchronized ? result : notShownResult(request.buttons);
}
}  // namespace

QString DisplayText(const QString& text) {
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}

int WidgetMessageDialogService::show(const MessageRequest& request) {
    // A server loaded into a program without widgets has nowhere to show its message.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return notShownResult(request.buttons);
    QMessageBox box(request.parent ? request.parent->window() : nullptr);
    // A box owned by a stay-on-top window must not open behind it.
    if (request.parent && request.parent->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    const QString caption = request.caption.isEmpty() ? QApplication::applicationDisplayName()
                                                       : request.caption;
    box.setWindowTitle(caption);
    box.setText(DisplayText(request.text));
    switch (request.type) {
    case MsgDlgType::Warning: box.setIcon(QMessageBox::Warning); break;
    case MsgDlgType::Error: box.setIcon(QMessageBox::Critical); break;
    case MsgDlgType::Information: box.setIcon(QMessageBox::Information); break;
    case MsgDlgType::Confirmation: box.setIcon(QMessageBox::Question); break;
    case MsgDlgType::Custom: break;
    }
    QMessageBox::StandardButtons standard;
    for (const auto& b : kButtons)
        if (request.buttons & b.flag) standard |= b.standard;
    if (!standard) standard = QMessageBox::Ok;
    box.setStandardButtons(standard);
    const int clicked = box.exec();
    for (const auto& b : kButtons)
        if (clicked == b.standard) return request.plainBox && b.result == mrOk ? 1 : b.result;
    return notShownResult(request.buttons);
}

int RecordingMessageDialogService::show(const MessageRequest& request) {
    shown.push_back(request);
    if (!answers.empty()) {
        const int answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
    return firstButtonResult(request.buttons);
}

MessageDialogService& Messages() {
    static WidgetMessageDialogService widgets;
    return g_current ? *g_current : widgets;
}

ScopedMessageDialogService::ScopedMessageDialogService(MessageDialogService& service)
    : ScopedOverride(g_current, service) {}

int MessageDlg(const QString& text, MsgDlgType type, unsigned buttons, int /*helpContext*/) {
    MessageRequest request;
    request.text = text;
    request.type = type;
    request.buttons = buttons;
    return showOnGuiThread(request, true);
}

int MessageDlg(QWidget* owner, const QString& text, MsgDlgType type, unsigned buttons, int /*helpContext*/) {
    MessageRequest request;
    request.text = text;
    request.type = type;
    request.buttons = buttons;
    request.parent = owner;
    return showOnGuiThread(request, owner == nullptr);
}

int ShowMessageBox(const QString& text, const QString& caption, QWidget* parent) {
    MessageRequest request;
    request.text = text;
    request.caption = caption;
    request.buttons = mbOK;
    request.plainBox = true;
    request.parent = parent;
    return showOnGuiThread(request, false);
}

}  // namespace kv
