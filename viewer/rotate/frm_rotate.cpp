#include "viewer/rotate/frm_rotate.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include <unistd.h>
#include <sys/stat.h>

#include "platform/routines/orvanta_routines.h"
#include "platform/files/file_system_calls.h"
#include "platform/desktop/readable_colors.h"
#include "platform/desktop/screen_fit.h"
#include "platform/shell/shell_change_notify.h"
#include "platform/win/message_dialog.h"
#include "platform/shell/native_path.h"
#include "viewer/rotate/rotate_preview_panel.h"

namespace kv::viewer {
namespace {

constexpr QSize kPreviewSize(210, 140);
constexpr int kTags[] = {kChoice0, kChoice90, kChoice180, kChoice270};
const char* const kDegrees[] = {"0\u00B0", "90\u00B0", "180\u00B0", "270\u00B0"};
const char* const kPanelNames[] = {"pan0", "pan90", "pan180", "pan270"};
const char* const kImageNames[] = {"img0", "img90", "img180", "img270"};

class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Asked the way the safe writer asks, so the question comes exactly when the write would be refused.
bool IsWritable(const QString& path) {
    return files::FileSystemCalls::current().access(kv::shell::PathToBytes(path).constData(), W_OK) == 0;
}

}  // namespace

TfrmRotate::TfrmRotate(QWidget* parent) : QDialog(parent), m_previewSize(kPreviewSize) {
    setObjectName(QStringLiteral("TfrmRotate"));
    setWindowTitle(QStringLiteral("Rotate"));
    grbImgRotate = new QGroupBox(QStringLiteral("Image to Rotate : "), this);
    grbImgRotate->setObjectName(QStringLiteral("grbImgRotate"));
    auto* note = new QLabel(QStringLiteral("Click on your preferred output, then press the \"Save\" button"), grbImgRotate);
    note->setWordWrap(true);  // a narrow screen at a large font gets it on two lines
    auto* grid = new QGridLayout;
    // 0 top left, 90 top right, 180 bottom right, 270 bottom left.
    const QPoint cells[] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (int i = 0; i < 4; ++i) {
        auto* panel = new RotatePreviewPanel(grbImgRotate);
        panels[i] = panel;
        panels[i]->setObjectName(QString::fromLatin1(kPanelNames[i]));
        panels[i]->setAutoFillBackground(true);
        panels[i]->setProperty("Tag", kTags[i]);
        images[i] = new QLabel(panels[i]);
        images[i]->setObjectName(QString::fromLatin1(kImageNames[i]));
        images[i]->setFixedSize(kPreviewSize);
        images[i]->setAlignment(Qt::AlignCenter);
        images[i]->setProperty("Tag", kTags[i]);
        auto* label = new QLabel(QString::fromUtf8(kDegrees[i]), panels[i]);
        auto* column = new QVBoxLayout(panels[i]);
        column->addWidget(label);
        column->addWidget(images[i], 0, Qt::AlignHCenter);  // in the middle of a panel widened by a large font
        panels[i]->installEventFilter(this);
        images[i]->installEventFilter(this);
        grid->addWidget(panels[i], cells[i].x(), cells[i].y());
        panel->setAccessibleName(QString::fromUtf8(kDegrees[i]));
        connect(panel, &RotatePreviewPanel::chosen, this, [this, i] { ChangePanelColor(kTags[i]); });
        // The arrows move to the preview beside, above or below in the grid; at its edge they stay.
        connect(panel, &RotatePreviewPanel::stepped, this, [this, i, cells](int across, int down) {
            const QPoint to(cells[i].x() + down, cells[i].y() + across);
            for (int j = 0; j < 4; ++j)
                if (cells[j] == to) panels[j]->setFocus(Qt::OtherFocusReason);
        });
    }
    auto* groupLayout = new QVBoxLayout(grbImgRotate);
    groupLayout->addWidget(note);
    groupLayout->addLayout(grid);

    lbSaving = new QLabel(QStringLiteral("Saving file..."), this);
    lbSaving->hide();
    ProgressBar = new QProgressBar(this);
    ProgressBar->setRange(0, 100);
    ProgressBar->setTextVisible(false);
    ProgressBar->hide();
    btnSave = new QPushButton(QStringLiteral("&Save"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setToolTip(QStringLiteral("Overwrite the current image"));
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setToolTip(QStringLiteral("Close window without making changes"));
    connect(btnSave, &QPushButton::clicked, this, &TfrmRotate::btnSaveClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Tab goes round the previews in the order of their turns, then to the buttons.
    setTabOrder(panels[0], panels[1]);
    setTabOrder(panels[1], panels[2]);
    setTabOrder(panels[2], panels[3]);
    setTabOrder(panels[3], btnSave);
    setTabOrder(btnSave, btnCancel);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(lbSaving);
    bottom->addWidget(ProgressBar, 1);
    bottom->addStretch();
    bottom->addWidget(btnSave);
    bottom->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grbImgRotate);
    layout->addLayout(bottom);

    // On a screen too low or narrow for the four previews they are made smaller (two rows and two
    // columns of them share what is missing), so Save and Cancel stay on the screen. The note wraps
    // onto more lines in a narrower dialog, which the size hint does not count: the height is the
    // one the layout needs at the width the dialog will have, measured again after each change.
    const QSize room = RoomForWindow(this);
    const auto widthToTake = [&] { return std::max(std::min(sizeHint().width(), room.width()), layout->totalMinimumSize().width()); };
    const auto heightAt = [&](int width) {
        return layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : layout->totalMinimumSize().height();
    };
    for (int pass = 0; pass < 8; ++pass) {
        const int lower = (std::max(0, heightAt(widthToTake()) - room.height()) + 1) / 2;
        const int narrower = (std::max(0, sizeHint().width() - room.width()) + 1) / 2;
        const int height = std::max(40, std::min(m_previewSize.height() - lower, (m_previewSize.width() - narrower) *
                                                                                      kPreviewSize.height() / kPreviewSize.width()));
        if (height >= m_previewSize.height()) break;  // fits, or as small as the previews go
        m_previewSize = QSize(kPreviewSize.width() * height / kPreviewSize.height(), height);
        for (QLabel* image : images) image->setFixedSize(m_previewSize);
        // The layouts measured the larger previews; they measure again.
        for (QFrame* panel : panels) panel->updateGeometry();
        grbImgRotate->updateGeometry();
        for (QLayout* measured : findChildren<QLayout*>()) measured->invalidate();
    }
    // The least size the layout sets counts the note on one line, and a dialog first shown may be
    // as small as that (it is kept within two thirds of the screen otherwise): the previews would
    // be squeezed past their panels' bottom edges. The dialog keeps the width chosen here and the
    // height its content needs at that width.
    const int width = widthToTake();
    setMinimumSize(width, heightAt(width));
    KeepOnScreen(this);
}

bool TfrmRotate::LoadImage(const QString& path) {
    WaitCursor wait;
    ImagePath = path;
    QString error;
    if (!m_picture.load(path, &error)) {
        MessageDlg(QStringLiteral("Cannot open the picture %1:\r%2").arg(path, error), MsgDlgType::Error, mbOK);
        return false;
    }
    for (int i = 0; i < 4; ++i) {
        // With the screen's device pixels, so the previews are sharp on a dense screen.
        const qreal ratio = std::max<qreal>(1.0, images[i]->devicePixelRatioF());
        QPixmap shown = QPixmap::fromImage(m_picture.preview(AngleOf(kTags[i]), (QSizeF(m_previewSize) * ratio).toSize()));
        shown.setDevicePixelRatio(ratio);
        images[i]->setPixmap(shown);
    }
    grbImgRotate->setTitle(QStringLiteral("Image to Rotate: %1").arg(QFileInfo(path).fileName()));
    return true;
}

void TfrmRotate::showEvent(QShowEvent* event) {
    ChangePanelColor(kNoChoice);
    QDialog::showEvent(event);
}

void TfrmRotate::ChangePanelColor(int tag) {
    Choice = tag;
    for (int i = 0; i < 4; ++i)
        PairTextWithBackground(panels[i], kTags[i] == tag ? QColor(0x80, 0x80, 0x80) : QColor(0xC0, 0xC0, 0xC0));
}

bool TfrmRotate::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        const QVariant tag = watched->property("Tag");
        if (tag.isValid()) ChangePanelColor(tag.toInt());
    }
    return QDialog::eventFilter(watched, event);
}

bool TfrmRotate::writeChoice(int jfifBits) {
    lbSaving->show();
    ProgressBar->show();
    ProgressBar->setValue(0);
    lbSaving->repaint();
    QString error;
    const bool existed = kv::shell::IsRegularFilePath(ImagePath);
    const bool saved = m_picture.save(ImagePath, SelectedAngle(), jfifBits, &error);
    // Open views of the folder learn of the new or changed picture without waiting for a watcher.
    if (saved) kv::shell::SHChangeNotifyPath(existed ? kv::shell::SHCNE_UPDATEITEM : kv::shell::SHCNE_CREATE, ImagePath);
    lbSaving->hide();
    ProgressBar->hide();
    if (!saved) MessageDlg(QStringLiteral("Could not save file %1!\r\nError message : %2").arg(ImagePath, error), MsgDlgType::Error, mbOK);
    return saved;
}

void TfrmRotate::btnSaveClick() {
    const bool exists = kv::shell::IsRegularFilePath(ImagePath);
    if (exists && MessageDlg(QStringLiteral("%1 Already exists.\rDo you want to replace it?").arg(ImagePath),
                             MsgDlgType::Information, mbYes | mbNo) != mrYes)
        return;
    if (Choice == kNoChoice) {
        ShowMessageBox(QStringLiteral("Following exception occured :\r\nCould not save image %1").arg(ImagePath), QString(), this);
        done(QDialog::Rejected);
        return;
    }
    if (!exists) {
        done(SaveAs());
        return;
    }
    int jfifBits = 0;
    if (OffersJfifRepair(ImagePath, m_picture.format())) {
        const QString bits = m_picture.isGrayscale() ? QStringLiteral("8") : QStringLiteral("24");
        const int answer = MessageDlg(
            QStringLiteral("Tavolin has detected that this file may have been previously saved\rwith incorrect "
                           "information.\r\rWould you like to save this file as a valid %1 bit JPG (JFIF) file?\r\r"
                           "Select [Yes] to fix the file, [No] to save the file with current information\ror [Cancel] "
                           "to go back and ignore changes.")
                .arg(bits),
            MsgDlgType::Information, mbYes | mbNo | mbCancel);
        if (answer == mrCancel) return;
        if (answer == mrYes) jfifBits = bits.toInt();
    }
    // A read-only file would be replaced silently by the whole-file write: ask first, as the
    // user expects from a file marked read-only.
    if (!IsWritable(ImagePath)) {
        if (MessageDlg(QStringLiteral("The file is read-only.  Save anyway?"), MsgDlgType::Warning, mbYes | mbNo) != mrYes) return;
        struct stat st {};
        const QByteArray native = kv::shell::PathToBytes(ImagePath);
        if (::stat(native.constData(), &st) != 0 || ::chmod(native.constData(), (st.st_mode & 07777) | S_IWUSR) != 0) {
            MessageDlg(QStringLiteral("The read-only mark of %1 cannot be removed.").arg(ImagePath), MsgDlgType::Error, mbOK);
            return;
        }
    }
    // The dialog closes with OK only once the picture is on disk; a failed write keeps it open.
    if (writeChoice(jfifBits)) done(QDialog::Accepted);
}

int TfrmRotate::SaveAs() {
    const QString chosen = QFileDialog::getSaveFileName(this, QStringLiteral("Save File"), ImagePath);
    if (chosen.isEmpty()) return QDialog::Rejected;
    const QString original = ImagePath;
    ImagePath = chosen;
    if (!writeChoice(0)) {
        ImagePath = original;
        return QDialog::Rejected;
    }
    if (!kv::shell::IsRegularFilePath(ImagePath)) {
        ShowMessageBox(QStringLiteral("File not Found: %1").arg(ImagePath), QString(), this);
        return QDialog::Rejected;
    }
    return QDialog::Accepted;
}

int RunRotateCommand(QWidget* owner, const QString& path, QString* writtenPath) {
    if (!kv::shell::IsRegularFilePath(path) || !OrvantaRoutines::IsMediaFile(path, false)) return -1;
    TfrmRotate dialog(owner);
    if (!dialog.LoadImage(path)) return -1;
    if (dialog.exec() != QDialog::Accepted) return -1;
    if (writtenPath) *writtenPath = dialog.ImagePath;
    return dialog.SelectedAngle();
}

}  // namespace kv::viewer
