/*
 * Builds a FittingMessageBox from a MessageRequest and runs it modally. One table turns request
 * flags into Qt buttons, and the clicked button back into a result. InstallMessageBoxes makes a
 * single static service the default.
 */
#include "platform/winwidgets/widget_message_dialog_service.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "platform/winwidgets/fitting_message_box.h"

namespace kv {
namespace {

struct ButtonInfo {
    unsigned flag;
    QMessageBox::StandardButton standard;
    int result;
};
// Each row holds a request flag, the Qt button it adds, and the result for a click on that button.
// show answers with the first row whose button matches.
const ButtonInfo kButtons[] = {
    {mbYes, QMessageBox::Yes, mrYes},       {mbNo, QMessageBox::No, mrNo},
    {mbOK, QMessageBox::Ok, mrOk},          {mbCancel, QMessageBox::Cancel, mrCancel},
    {mbAbort, QMessageBox::Abort, mrAbort}, {mbRetry, QMessageBox::Retry, mrRetry},
    {mbIgnore, QMessageBox::Ignore, mrIgnore}, {mbAll, QMessageBox::YesToAll, mrAll},
    {mbNoToAll, QMessageBox::NoToAll, mrNoToAll}, {mbYesToAll, QMessageBox::YesToAll, mrYesToAll},
};

// The installed boxes live as long as this library: a server that brought the library in takes
// them out again when it is unloaded.
class InstalledService {
public:
    // Clears the default only while it still points here, so a service installed by other code is
    // left alone.
    ~InstalledService() {
        if (detail::DefaultMessageDialogService() == &service) detail::SetDefaultMessageDialogService(nullptr);
    }
    WidgetMessageDialogService service;
};

}  // namespace

void InstallMessageBoxes() {
    // Made on the first call; its destructor runs when the library's statics end.
    static InstalledService installed;
    detail::SetDefaultMessageDialogService(&installed.service);
}

std::unique_ptr<QMessageBox> NewMessageBox(const MessageRequest& request) {
    // The owner is the request's parent, or else the active window when the request asks for one,
    // or else none. The box is parented to the owner's top-level window.
    QWidget* owner = request.parent ? request.parent
                                    : request.ownedByActiveWindow ? QApplication::activeWindow() : nullptr;
    auto box = std::make_unique<FittingMessageBox>(owner ? owner->window() : nullptr);
    // A box owned by a stay-on-top window must not open behind it.
    if (owner && owner->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        box->setWindowFlag(Qt::WindowStaysOnTopHint);
    const QString caption = request.caption.isEmpty() ? QApplication::applicationDisplayName()
                                                       : request.caption;
    box->setWindowTitle(caption);
    box->setBreakableText(DisplayText(request.text));
    switch (request.type) {
    case MsgDlgType::Warning: box->setIcon(QMessageBox::Warning); break;
    case MsgDlgType::Error: box->setIcon(QMessageBox::Critical); break;
    case MsgDlgType::Information: box->setIcon(QMessageBox::Information); break;
    case MsgDlgType::Confirmation: box->setIcon(QMessageBox::Question); break;
    case MsgDlgType::Custom: break;
    }
    QMessageBox::StandardButtons standard;
    for (const auto& b : kButtons)
        if (request.buttons & b.flag) standard |= b.standard;
    // A request with none of the table's flags still gets an Ok button, so the box can be closed.
    if (!standard) standard = QMessageBox::Ok;
    box->setStandardButtons(standard);
    return box;
}

int WidgetMessageDialogService::show(const MessageRequest& request) {
    // A server loaded into a program without widgets has nowhere to show its message.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return UnshownMessageResult(request.buttons);
    const std::unique_ptr<QMessageBox> box = NewMessageBox(request);
    const int clicked = box->exec();
    for (const auto& b : kButtons)
        if (clicked == b.standard) return request.plainBox && b.result == mrOk ? 1 : b.result;
    // A return value that matches no row gets the same answer as an unshown box.
    return UnshownMessageResult(request.buttons);
}

}  // namespace kv
