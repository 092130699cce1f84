#include "viewer/forms/fm_folder_structure.h"

#include <algorithm>

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/desktop/screen_fit.h"
#include "platform/desktop/desktop_fonts.h"

namespace kv::viewer {

namespace {
constexpr int kFrames = 30;
}  // namespace

FolderSearchAnimation::FolderSearchAnimation(QWidget* parent) : QWidget(parent), m_timer(new QTimer(this)) {
    setObjectName(QStringLiteral("Animate"));
    setFixedSize(sizeHint());
    m_timer->setInterval(60);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_frame = (m_frame + 1) % kFrames;
        update();
    });
}

void FolderSearchAnimation::SetActive(bool active) {
    if (active) {
        m_timer->start();
    } else {
        m_timer->stop();
        m_frame = 29;
        update();
    }
}

bool FolderSearchAnimation::Active() const { return m_timer->isActive(); }

void FolderSearchAnimation::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The folder.
    const QRectF body(8, 16, 52, 30);
    p.setPen(QPen(QColor(150, 110, 20), 1));
    p.setBrush(QColor(240, 200, 80));
    p.drawRoundedRect(QRectF(8, 10, 22, 10), 2, 2);
    p.drawRoundedRect(body, 3, 3);
    // The magnifier sweeps to and fro over it.
    const double phase = double(m_frame) / (kFrames - 1);
    const double sweep = phase < 0.5 ? phase * 2 : (1 - phase) * 2;
    const QPointF centre(18 + sweep * 36, 26);
    p.setBrush(QColor(200, 230, 255, 170));
    p.setPen(QPen(QColor(60, 60, 60), 2.5));
    p.drawEllipse(centre, 9, 9);
    p.drawLine(centre + QPointF(6.5, 6.5), centre + QPointF(14, 14));
}

TfmFolderStructure::TfmFolderStructure(QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("TfmFolderStructure"));
    setWindowTitle(QStringLiteral("Scanning"));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    panel->setLineWidth(2);
    outer->addWidget(panel);

    auto label = [panel](const char* name, const QString& text) {
        auto* l = new QLabel(text, panel);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    lbCaption = label("lbCaption", QStringLiteral("Building folder structure..."));
    lbCaption->setFont(BoldFont(lbCaption->font(), 1.5));
    lMsg = label("lMsg", QStringLiteral("Please wait while Tavolin builds a directory database..."));
    lMsg->setWordWrap(true);
    lMsg->setFixedWidth(MessageWidth());
    lMsg->setFixedHeight(lMsg->fontMetrics().lineSpacing() * 2 + 2);
    lMsg->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lbFound = label("lbFound", QStringLiteral("Folders:"));
    lbFoundFoldersNo = label("lbFoundFoldersNo", QStringLiteral("0"));
    lbFiles = label("lbFiles", QStringLiteral("Files:"));
    lbFoundFilesNo = label("lbFoundFilesNo", QStringLiteral("0"));
    // Room for the counts as they grow, without waiting for the layout to catch up.
    lbFoundFoldersNo->setMinimumWidth(120);
    lbFoundFilesNo->setMinimumWidth(120);
    lbNote = label("lbNote", QStringLiteral("To cancel this operation press the [Cancel] button."));
    Animate = new FolderSearchAnimation(panel);
    // On a narrow screen at a large font the note wraps beside the animation, not past the screen.
    const int noteWidth = MessageWidth() - Animate->width() - 12;
    if (lbNote->sizeHint().width() > noteWidth) {
        lbNote->setWordWrap(true);
        lbNote->setFixedWidth(noteWidth);
        lbNote->setFixedHeight(lbNote->heightForWidth(noteWidth));
    }
    btCancel = new QPushButton(QStringLiteral("&Cancel"), panel);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    connect(btCancel, &QPushButton::clicked, this, &TfmFolderStructure::btCancelClick);
    ProgressBar = new QProgressBar(panel);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setRange(0, 100);
    ProgressBar->setTextVisible(false);
    ProgressBar->setFixedHeight(12);
    ProgressBar->hide();

    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(12, 8, 12, 8);
    grid->setVerticalSpacing(4);
    grid->addWidget(lbCaption, 0, 0, 1, 4);
    grid->addWidget(lMsg, 1, 0, 1, 4);
    grid->addWidget(lbFound, 2, 0);
    grid->addWidget(lbFoundFoldersNo, 2, 1);
    grid->addWidget(Animate, 2, 3, 3, 1, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(lbFiles, 3, 0);
    grid->addWidget(lbFoundFilesNo, 3, 1);
    grid->addWidget(lbNote, 4, 0, 1, 3);
    grid->addWidget(ProgressBar, 5, 0, 1, 3);
    grid->addWidget(btCancel, 5, 3, Qt::AlignRight);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(6, 1);
    // Its designed size, or more when the desktop's font needs more room, within the screen's.
    setFixedSize(QSize(450, 180).boundedTo(RoomForWindow(this)).expandedTo(outer->minimumSize()));
    KeepOnScreen(this);
}

int TfmFolderStructure::MessageWidth() const {
    // Its designed width, or what the screen leaves beside the panel's frame and margins.
    return std::min(425, RoomForWindow(this).width() - 2 * 12 - 2 * 2);
}

void TfmFolderStructure::SetMsg(const QString& msg) {
    lMsg->setText(msg);
    ++m_folderCount;
    lbFoundFoldersNo->setText(QString::number(m_folderCount));
    if (ProgressBar->isVisible()) ProgressBar->setValue(std::min(ProgressBar->value() + 1, ProgressBar->maximum()));
}

void TfmFolderStructure::setMax(int value) {
    ProgressBar->setMaximum(std::max(value, 0));
    ProgressBar->setVisible(value > 0);
}

void TfmFolderStructure::setFiles(int number) { lbFoundFilesNo->setText(QString::number(number)); }

void TfmFolderStructure::ShowBuildingStructure() {
    lbCaption->setText(QStringLiteral("Building folder structure..."));
    lbFiles->hide();
    lbFoundFilesNo->hide();
    m_prepared = true;
}

void TfmFolderStructure::ShowScanningFolders() {
    lbCaption->setText(QStringLiteral("Scanning folders..."));
    lbFiles->show();
    lbFoundFilesNo->show();
    m_prepared = true;
}

void TfmFolderStructure::btCancelClick() { m_cancelled = true; }

void TfmFolderStructure::showEvent(QShowEvent* event) {
    m_cancelled = false;
    m_folderCount = 0;
    lbFoundFoldersNo->setText(QStringLiteral("0"));
    ProgressBar->setValue(0);  // each scan starts the bar afresh
    lMsg->setFixedWidth(MessageWidth());
    if (const QScreen* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());
    QWidget::showEvent(event);
}

void TfmFolderStructure::hideEvent(QHideEvent* event) {
    m_prepared = false;
    QWidget::hideEvent(event);
}

}  // namespace kv::viewer
