#include "platform/shellverbs/verb_windows.h"

#include <atomic>

namespace kv::shellverbs {
namespace {

// Set from a library's load and unload, which may come on any thread.
std::atomic<VerbWindows*> g_default{nullptr};

class UnseenProgress : public TransferProgressWindow {
public:
    void setCancelHandler(std::function<void()>) override {}
    bool update(const TransferProgress&) override { return true; }
    bool isVisible() const override { return false; }
};

// Where no library shows windows: pastes go on unseen and properties cannot be shown.
class NoVerbWindows : public VerbWindows {
public:
    std::unique_ptr<TransferProgressWindow> transferProgress(QWidget*) override {
        return std::make_unique<UnseenProgress>();
    }
    bool showProperties(const QStringList&, QWidget*) override { return false; }
};

}  // namespace

VerbWindows& VerbWindowsInUse() {
    static NoVerbWindows none;
    VerbWindows* windows = g_default;
    return windows ? *windows : none;
}

namespace detail {
void SetDefaultVerbWindows(VerbWindows* windows) { g_default = windows; }
VerbWindows* DefaultVerbWindows() { return g_default; }
}  // namespace detail

}  // namespace kv::shellverbs
