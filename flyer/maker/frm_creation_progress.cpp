#include "flyer/maker/frm_creation_progress.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "platform/desktop/screen_fit.h"
#include "flyer/maker/frm_maker.h"
#include "flyer/maker/maker_rules.h"
#include "flyer/writer/flyer_messages.h"
#include "platform/win/window_handles.h"

namespace kv::flyer {

TfrmCreationProgress::TfrmCreationProgress(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("TfrmCreationProgress"));
    setWindowTitle(QStringLiteral("Converting Images"));
    m_labFileProgress = new QLabel(this);
    m_labFileProgress->setObjectName(QStringLiteral("m_labFileProgress"));
    m_labFile = new QLabel(this);
    m_labFile->setObjectName(QStringLiteral("m_labFile"));
    // At least the width the shortening is measured for; wider glyphs must not clip the end.
    m_labFile->setMinimumWidth(kFileLabelWidth);
    m_pgrProgress = new QProgressBar(this);
    m_pgrProgress->setObjectName(QStringLiteral("m_pgrProgress"));
    m_pgrProgress->setTextVisible(false);
    m_pgrProgress->setValue(0);
    m_btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_btnCancel->setObjectName(QStringLiteral("m_btnCancel"));
    connect(m_btnCancel, &QPushButton::clicked, this, &TfrmCreationProgress::m_btnCancelClick);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_labFileProgress);
    layout->addWidget(m_labFile);
    layout->addWidget(m_pgrProgress);
    layout->addLayout(buttons);

    const int average = QFontMetrics(m_labFile->font()).averageCharWidth();
    AverageCharWidth = average > 0 ? average : 7;
    KeepOnScreen(this);
}

void TfrmCreationProgress::SetFileName(const QString& path) {
    m_labFile->setText(ShortenedPath(path, kFileLabelWidth, AverageCharWidth));
    // The shortening counts average characters; wider ones widen the label (and the dialog, as far
    // as the screen allows) rather than lose the name's end.
    const int needed = std::min(m_labFile->sizeHint().width(), RoomForWindow(this).width() - 24);
    if (needed > m_labFile->minimumWidth()) m_labFile->setMinimumWidth(needed);
}

bool TfrmCreationProgress::event(QEvent* event) {
    if (event->type() != WindowMessageEvent::eventType()) return QDialog::event(event);
    auto* message = static_cast<WindowMessageEvent*>(event);
    switch (message->msg) {
    case WM_FILECOUNT:
        m_pgrProgress->setMaximum(int(message->wParam));
        break;
    case WM_STEPIT:
        if (message->wParam == 0) {
            if (Maker && Maker->Rivuz) SetFileName(Maker->Rivuz->CurrentFile);
            const QString format = Maker ? Maker->Translated(QStringLiteral("Image %d of %d")) : QStringLiteral("Image %d of %d");
            m_labFileProgress->setText(QString(format).replace(format.indexOf(QLatin1String("%d")), 2,
                                                               QString::number(m_pgrProgress->value() + 1))
                                           .replace(QLatin1String("%d"), QString::number(m_pgrProgress->maximum())));
        } else {
            m_pgrProgress->setValue(m_pgrProgress->value() + 1);
        }
        break;
    case WM_FINISH:
        done(QDialog::Accepted);
        break;
    default:
        return QDialog::event(event);
    }
    return true;
}

void TfrmCreationProgress::m_btnCancelClick() {
    if (Maker && Maker->Rivuz) Maker->Rivuz->Cancelled = true;
    if (!Maker || !Maker->Rivuz || !Maker->Rivuz->Busy) done(QDialog::Rejected);
}

}  // namespace kv::flyer
