#pragma once
// The progress window of a paste: it appears only when the paste takes a while, counts the items
// first and then names the file being copied. It has one owner: the owner window when there is
// one (so it goes with that window), else this object; whichever ends first takes it along.
#include <QPointer>
#include <functional>

#include "platform/shellverbs/verb_windows.h"

#include <QProgressDialog>

namespace kv::shellverbs {

class PasteProgressDialog : public TransferProgressWindow {
public:
    explicit PasteProgressDialog(QWidget* owner, int showAfterMs = 700);
    ~PasteProgressDialog() override;
    PasteProgressDialog(const PasteProgressDialog&) = delete;
    PasteProgressDialog& operator=(const PasteProgressDialog&) = delete;

    // Called as soon as the user cancels, before the next step arrives.
    void setCancelHandler(std::function<void()> handler) override { m_onCancel = std::move(handler); }
    // Shows the step; false once the user cancelled.
    bool update(const TransferProgress& progress) override;
    bool isVisible() const override;
    QProgressDialog* dialog() const { return m_dialog; }

private:
    QPointer<QWidget> m_owner;
    bool m_hadOwner;
    int m_showAfterMs;
    QPointer<QProgressDialog> m_dialog;
    bool m_cancelled = false;
    std::function<void()> m_onCancel;
};

}  // namespace kv::shellverbs
