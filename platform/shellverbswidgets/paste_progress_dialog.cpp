/*
 * Shows the progress of one paste in a QProgressDialog that update() creates on its first call,
 * parented to the owner window when there is one. Each step either counts the items found under a
 * busy bar, or names the file being copied on a bar of 0 to 1000. It then returns false once the
 * user has cancelled. The QPointer fields turn null when the owner window or the dialog is
 * deleted, and update() and the destructor check them.
 */
#include "platform/shellverbswidgets/paste_progress_dialog.h"

#include <QFileInfo>
#include <QProgressDialog>

#include "platform/shell/native_path.h"

namespace kv::shellverbs {

PasteProgressDialog::PasteProgressDialog(QWidget* owner, int showAfterMs)
    : m_owner(owner), m_hadOwner(owner != nullptr), m_showAfterMs(showAfterMs) {}

PasteProgressDialog::~PasteProgressDialog() {
    // Still here only when its owner window is (or there never was one).
    delete m_dialog.data();
}

bool PasteProgressDialog::update(const TransferProgress& progress) {
    if (m_cancelled) return false;
    if (!m_dialog) {
        // m_hadOwner tells an owner window deleted since construction apart from having no owner
        // at all; with no owner the dialog stands alone as a top-level window.
        if (m_hadOwner && !m_owner) return true;  // the window is gone; the paste goes on unseen
        m_dialog = new QProgressDialog(QStringLiteral("Copying..."), QStringLiteral("Cancel"), 0, 1000, m_owner.data());
        m_dialog->setObjectName(QStringLiteral("CopyProgressDialog"));
        m_dialog->setWindowTitle(QStringLiteral("Copying"));
        m_dialog->setWindowModality(Qt::WindowModal);
        // Reaching 1000 neither hides nor resets the dialog, so later steps keep their window.
        m_dialog->setAutoClose(false);
        m_dialog->setAutoReset(false);
        m_dialog->setMinimumWidth(360);
        m_dialog->setMinimumDuration(m_showAfterMs);
        QObject::connect(m_dialog.data(), &QProgressDialog::canceled, [this] {
            m_cancelled = true;
            if (m_onCancel) m_onCancel();
        });
    }
    if (progress.scanning) {
        // No share to show yet: the bar only says that something is going on.
        m_dialog->setLabelText(QStringLiteral("Preparing to copy: %1 items found").arg(progress.itemsFound));
        m_dialog->setRange(0, 0);
        m_dialog->setValue(0);
    } else {
        // Bytes done per thousand, capped at 1000: 3 MB of 12 MB gives 250, and an unknown total
        // of 0 gives 0.
        const int permille =
            progress.bytesTotal > 0 ? int(qMin<qint64>(1000, progress.bytesDone * 1000 / progress.bytesTotal)) : 0;
        m_dialog->setLabelText(QStringLiteral("Copying \"%1\"")
                                   .arg(kv::shell::DisplayTextOfPath(QFileInfo(progress.currentFile).fileName())));
        m_dialog->setRange(0, 1000);
        m_dialog->setValue(permille);
    }
    m_cancelled = m_dialog->wasCanceled();
    return !m_cancelled;
}

bool PasteProgressDialog::isVisible() const { return m_dialog && m_dialog->isVisible(); }

}  // namespace kv::shellverbs
