#pragma once
// The windows a verb opens: the progress of a paste that takes a while and the properties of
// items. They are widgets (platform/shellverbswidgets), which become the default here when a
// program installs them; a process without them pastes with no progress window and has no
// properties window to open.
#include <QStringList>
#include <functional>
#include <memory>

#include "platform/shellverbs/file_transfer.h"

class QWidget;

namespace kv::shellverbs {

class TransferProgressWindow {
public:
    virtual ~TransferProgressWindow() = default;
    // Called as soon as the user cancels, before the next step arrives.
    virtual void setCancelHandler(std::function<void()> handler) = 0;
    // Shows the step; false once the user cancelled.
    virtual bool update(const TransferProgress& progress) = 0;
    // Whether the window is up, and so takes the user's input while the paste waits.
    virtual bool isVisible() const = 0;
};

class VerbWindows {
public:
    virtual ~VerbWindows() = default;
    // The progress window of a paste into `owner`'s view.
    virtual std::unique_ptr<TransferProgressWindow> transferProgress(QWidget* owner) = 0;
    // Opens the properties of the items beside `owner`; false when there is nowhere to show them.
    virtual bool showProperties(const QStringList& paths, QWidget* owner) = 0;
};

VerbWindows& VerbWindowsInUse();

namespace detail {
// Set when a program installs the verbs' windows (InstallVerbWindows), cleared when the library
// that shows them is unloaded.
void SetDefaultVerbWindows(VerbWindows* windows);
VerbWindows* DefaultVerbWindows();
}  // namespace detail

}  // namespace kv::shellverbs
