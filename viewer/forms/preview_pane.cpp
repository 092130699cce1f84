#include "viewer/forms/preview_pane.h"
#include "platform/shell/native_path.h"
#include "platform/shell/thread_file_notifier.h"
#include "viewer/widgets/elided_label.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QDateTime>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPixmap>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QPainter>

#include <cmath>

namespace kv::viewer {

namespace {

// What tells a file rewritten under the same name (a rotated picture, or one written aside and
// renamed over it) from the one loaded.
QString FileStamp(const QString& path) {
    struct stat st{};
    if (!shell::StatPath(path, st)) return {};
    return QStringLiteral("%1/%2/%3.%4")
        .arg(qulonglong(st.st_ino))
        .arg(qint64(st.st_size))
        .arg(qint64(st.st_mtim.tv_sec))
        .arg(qint64(st.st_mtim.tv_nsec));
}

QString FolderOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

bool SameLayout(const PreviewRequest& a, const PreviewRequest& b) {
    return a.path == b.path && a.fit == b.fit && a.paneWidth == b.paneWidth && a.paneHeight == b.paneHeight &&
           a.deviceRatio == b.deviceRatio;
}

// The caption buttons' small pictures, drawn here in the button's text colour so that they read
// on any palette (the style's own title-bar glyphs are dark on a dark palette).
enum class Glyph { None, ScaleToFit, ShrinkToFit, Down, Up };

QPixmap DrawGlyph(Glyph glyph, const QColor& color, qreal ratio) {
    QPixmap pixmap(QSize(14, 14) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    auto arrow = [&](QPointF from, QPointF to) {
        // A line with a small head at `to`.
        painter.drawLine(from, to);
        const QPointF along = (to - from) / std::hypot(to.x() - from.x(), to.y() - from.y()) * 3.0;
        const QPointF across(-along.y(), along.x());
        painter.drawLine(to, to - along + across);
        painter.drawLine(to, to - along - across);
    };
    switch (glyph) {
    case Glyph::ScaleToFit:
    case Glyph::ShrinkToFit: {
        painter.drawRect(QRectF(0.5, 0.5, 13, 13));
        const QPointF centre(7, 7);
        for (const QPointF corner : {QPointF(3, 3), QPointF(11, 3), QPointF(3, 11), QPointF(11, 11)}) {
            const QPointF inner = centre + (corner - centre) * 0.25;
            if (glyph == Glyph::ScaleToFit) arrow(inner, corner);
            else arrow(corner, inner);
        }
        break;
    }
    case Glyph::Down:
    case Glyph::Up: {
        painter.setBrush(color);
        const qreal tip = glyph == Glyph::Down ? 10 : 4, base = glyph == Glyph::Down ? 5 : 9;
        painter.drawPolygon(QPolygonF({QPointF(3, base), QPointF(11, base), QPointF(7, tip)}));
        break;
    }
    case Glyph::None:
        break;
    }
    return pixmap;
}

void ShowGlyph(QToolButton* button) {
    const auto glyph = Glyph(button->property("glyph").toInt());
    if (glyph == Glyph::None) return;
    const QColor color = button->palette().color(button->isEnabled() ? QPalette::Active : QPalette::Disabled,
                                                 QPalette::ButtonText);
    QIcon icon;
    for (qreal ratio : {1.0, 2.0}) icon.addPixmap(DrawGlyph(glyph, color, ratio));
    const qreal screenRatio = button->devicePixelRatioF();
    if (screenRatio != 1.0 && screenRatio != 2.0) icon.addPixmap(DrawGlyph(glyph, color, screenRatio));
    button->setIcon(icon);
}

QToolButton* SpeedButton(QWidget* parent, const char* name, const QString& hint, Glyph glyph, const QString& text = {}) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(hint);
    button->setAutoRaise(true);
    // 18 x 18, or larger with a larger font, so "1:1" fits.
    const int side = std::max(18, button->fontMetrics().height() + 4);
    button->setFixedSize(text.isEmpty() ? side : std::max(side, button->fontMetrics().horizontalAdvance(text) + 8), side);
    button->setIconSize(QSize(14, 14));
    button->setProperty("glyph", int(glyph));
    if (text.isEmpty())
        ShowGlyph(button);
    else
        button->setText(text);
    return button;
}

}  // namespace

PreviewPane::PreviewPane(const PreviewPaneParts& parts, QObject* parent)
    : QObject(parent), m_parts(parts), m_fitGroup(new QButtonGroup(this)),
      m_loader(this, [this](PreviewResult result) { loadDone(std::move(result)); },
               [this](int percent) { loadProgress(percent); }),
      m_redecodeTimer(new QTimer(this)), m_fileWatch(new shell::TGXThreadFileNotifier(this)),
      m_copyLoader(this, [this](PreviewResult result) { copyDecoded(std::move(result)); }, [](int) {}) {
    m_redecodeTimer->setSingleShot(true);
    m_redecodeTimer->setInterval(100);
    connect(m_redecodeTimer, &QTimer::timeout, this, [this] { RedecodeIfTooSmall(); });
    m_fileWatch->OnFolderChange = [this](QObject*, shell::TGXFolderChanges, const QString&) { FileChanged(); };
    m_fileWatch->OnFolderGone = [this](QObject*, shell::TGXFolderChanges, const QString&) { FileChanged(); };
    QLabel* caption = m_parts.caption;
    caption->setText(QString());
    auto* row = new QHBoxLayout(caption);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(2);
    btNormal = SpeedButton(caption, "btNormal", QStringLiteral("Don't Fit (Actual Size)"), Glyph::None, QStringLiteral("1:1"));
    btScaled = SpeedButton(caption, "btScaled", QStringLiteral("Scale to Fit (Downsize / Upsize)"), Glyph::ScaleToFit);
    btShrinked = SpeedButton(caption, "btShrinked", QStringLiteral("Shrink to Fit (Downsize Only)"), Glyph::ShrinkToFit);
    for (QToolButton* button : {btNormal, btScaled, btShrinked}) {
        button->setCheckable(true);
        m_fitGroup->addButton(button);
        row->addWidget(button);
        button->installEventFilter(this);
    }
    m_fitGroup->setExclusive(true);
    btShrinked->setChecked(true);
    // Shortened rather than cut in a narrow pane.
    lbPreviewMsg = new ElidedLabel(caption);
    lbPreviewMsg->setText(QStringLiteral("Shrink to Fit (Downsize Only)"));
    lbPreviewMsg->setObjectName(QStringLiteral("lbPreviewMsg"));
    row->addSpacing(6);
    row->addWidget(lbPreviewMsg, 1);
    // The hide and show buttons stay out of the fit group, so the fit mode survives them.
    btDown = SpeedButton(caption, "btDown", QStringLiteral("Hide preview pane [F12]"), Glyph::Down);
    btUp = SpeedButton(caption, "btUp", QStringLiteral("Show preview pane [F12]"), Glyph::Up);
    btDown->setProperty("Tag", 1);
    btUp->setProperty("Tag", 2);
    btUp->hide();
    row->addWidget(btDown);
    row->addWidget(btUp);
    for (QToolButton* button : {btDown, btUp}) button->installEventFilter(this);
    row->addSpacing(22 - 18);
    caption->installEventFilter(this);

    connect(btNormal, &QToolButton::clicked, this, [this] { SetFit(PreviewFit::ActualSize); });
    connect(btScaled, &QToolButton::clicked, this, [this] { SetFit(PreviewFit::ScaleToFit); });
    connect(btShrinked, &QToolButton::clicked, this, [this] { SetFit(PreviewFit::ShrinkToFit); });
    connect(btDown, &QToolButton::clicked, this, [this] { m_parts.paneAction->trigger(); });
    connect(btUp, &QToolButton::clicked, this, [this] { m_parts.paneAction->trigger(); });
    connect(m_parts.actualSizeAction, &QAction::triggered, this, [this] { SetFit(PreviewFit::ActualSize); });
    connect(m_parts.scaleAction, &QAction::triggered, this, [this] { SetFit(PreviewFit::ScaleToFit); });
    connect(m_parts.shrinkAction, &QAction::triggered, this, [this] { SetFit(PreviewFit::ShrinkToFit); });
    connect(m_parts.paneAction, &QAction::triggered, this, [this] { PreviewPaneMnuClick(); });

    QScrollArea* box = m_parts.scrollBox;
    box->setFrameShape(QFrame::NoFrame);
    box->setWidgetResizable(true);
    box->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette grey = box->palette();
    grey.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    box->setPalette(grey);
    box->setBackgroundRole(QPalette::Window);
    m_parts.picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_parts.picture->setWordWrap(true);
    m_parts.details->installEventFilter(this);
}

PreviewPane::~PreviewPane() { Stop(); }

void PreviewPane::Stop() {
    m_redecodeTimer->stop();
    m_loader.Stop();
    m_copyLoader.Stop();
}

PreviewFit PreviewPane::Fit() const {
    if (btNormal->isChecked()) return PreviewFit::ActualSize;
    if (btScaled->isChecked()) return PreviewFit::ScaleToFit;
    if (btShrinked->isChecked()) return PreviewFit::ShrinkToFit;
    return PreviewFit::None;
}

void PreviewPane::SetFit(PreviewFit fit) {
    QAction* action = fit == PreviewFit::ActualSize ? m_parts.actualSizeAction
                      : fit == PreviewFit::ScaleToFit ? m_parts.scaleAction
                                                      : m_parts.shrinkAction;
    QToolButton* button = fit == PreviewFit::ActualSize ? btNormal : fit == PreviewFit::ScaleToFit ? btScaled : btShrinked;
    action->setChecked(true);
    button->setChecked(true);
    LayoutPreview(0, 0);
    RedecodeIfTooSmall();
}

void PreviewPane::OpenPreview(const QString& path) {
    if (path == m_lastStarted && FileStamp(path) == m_lastStamp) return;  // started last: nothing to do
    if (m_loader.Busy() && m_parts.cancelPreview) *m_parts.cancelPreview = true;
    startLoad(path);
}

void PreviewPane::startLoad(const QString& path) {
    m_copyLoader.Stop();
    m_clipboardPath.clear();
    m_clipboardPicture = QImage();
    m_picture = QImage();
    m_fullWidth = m_fullHeight = 0;
    m_lastError.clear();
    m_parts.picture->clear();
    m_lastStarted = path;
    m_lastStamp = FileStamp(path);
    m_parts.picture->setToolTip(path);
    WatchFileOf(path);
    m_requested = RequestFor(path);
    m_loader.Open(m_requested);
}

PreviewRequest PreviewPane::RequestFor(const QString& path) const {
    return {path, Fit(), m_parts.details->width(), m_parts.details->height(), m_parts.picture->devicePixelRatioF()};
}

void PreviewPane::ClearPreview() {
    m_redecodeTimer->stop();
    m_loader.Stop();
    m_picture = QImage();
    m_fullWidth = m_fullHeight = 0;
    m_parts.picture->clear();
    m_lastStarted.clear();
    m_requested = {};
    WatchFileOf({});
}

void PreviewPane::WatchFileOf(const QString& path) {
    const QString folder = path.isEmpty() ? QString() : FolderOf(path);
    if (folder == m_watchedFolder) return;
    m_fileWatch->UnwatchAll();
    m_watchedFolder = folder;
    if (!folder.isEmpty()) m_fileWatch->WatchFolder(folder);  // a folder that cannot be watched is not followed
}

void PreviewPane::FileChanged() {
    if (m_lastStarted.isEmpty()) return;
    if (!shell::IsRegularFilePath(m_lastStarted)) {
        // Deleted, or moved away: nothing of it stays on show.
        ClearPreview();
        if (m_parts.updatePanelInfo) m_parts.updatePanelInfo();
        return;
    }
    const QString stamp = FileStamp(m_lastStarted);
    if (stamp == m_lastStamp) return;
    // Rewritten: the new picture replaces the one shown when it has been decoded.
    m_lastStamp = stamp;
    m_copyLoader.Stop();
    m_clipboardPath.clear();
    m_clipboardPicture = QImage();
    m_redecodeTimer->stop();
    m_requested = RequestFor(m_lastStarted);
    m_loader.Open(m_requested);
}

void PreviewPane::RedecodeIfTooSmall() {
    if (m_picture.isNull() || m_lastStarted.isEmpty()) return;
    const PreviewRequest wanted = RequestFor(m_lastStarted);
    if (SameLayout(wanted, m_requested)) return;  // the picture is what this pane asked for already
    const PreviewPlacement placement =
        kv::viewer::LayoutPreview(Fit(), m_fullWidth, m_fullHeight, wanted.paneWidth, wanted.paneHeight);
    const QSize full(m_fullWidth, m_fullHeight);
    const QSize needed =
        placement.fillPane ? DevicePixels(QSize(placement.width, placement.height)).boundedTo(full) : full;
    if (m_picture.width() >= needed.width() && m_picture.height() >= needed.height()) return;
    m_requested = wanted;
    m_loader.Open(m_requested);
}

void PreviewPane::loadProgress(int percent) {
    if (m_parts.cancelPreview && *m_parts.cancelPreview) {
        *m_parts.cancelPreview = false;
        m_parts.progress->setValue(0);
        if (m_parts.updatePanelInfo) m_parts.updatePanelInfo();
    } else if (percent < 100) {
        m_parts.progress->setValue(percent);
    }
}

void PreviewPane::loadDone(PreviewResult result) {
    if (result.path != m_lastStarted) return;
    m_parts.progress->setValue(0);  // nothing is loading any more
    m_fullWidth = result.fullWidth;
    m_fullHeight = result.fullHeight;
    m_picture = std::move(result.picture);
    m_lastError = result.error;
    if (m_picture.isNull()) {
        m_parts.scrollBox->setWidgetResizable(true);
        m_parts.picture->setContentsMargins(8, 8, 8, 8);
        m_parts.picture->setText(result.error);
    } else {
        LayoutPreview(m_fullWidth, m_fullHeight);
        RedecodeIfTooSmall();  // the pane may have grown while this was decoded
    }
    emit loaded(result.path);
}

void PreviewPane::LayoutPreview(int width, int height) {
    if (m_picture.isNull()) return;
    if (width == 0 && height == 0) {
        width = m_fullWidth;
        height = m_fullHeight;
    }
    const PreviewPlacement placement =
        kv::viewer::LayoutPreview(Fit(), width, height, m_parts.details->width(), m_parts.details->height());
    if (!placement.changed) return;
    QLabel* label = m_parts.picture;
    const QSize painted(std::max(1, placement.width), std::max(1, placement.height));
    // Drawn with the screen's device pixels (as many as the picture has), so it is sharp at 2x.
    const QSize device = DevicePixels(painted).boundedTo(m_picture.size().expandedTo(painted));
    const QImage shown = m_picture.size() == device
                             ? m_picture
                             : m_picture.scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPixmap pixmap = QPixmap::fromImage(shown);
    pixmap.setDevicePixelRatio(qreal(device.width()) / painted.width());
    label->setPixmap(pixmap);
    label->setContentsMargins(placement.left, placement.top, 0, 0);
    // A fitted picture never needs the scroll bars (rounding must not bring them up).
    const Qt::ScrollBarPolicy bars = placement.fillPane ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
    m_parts.scrollBox->setHorizontalScrollBarPolicy(bars);
    m_parts.scrollBox->setVerticalScrollBarPolicy(bars);
    if (placement.fillPane) {
        m_parts.scrollBox->setWidgetResizable(true);
    } else {
        m_parts.scrollBox->setWidgetResizable(false);
        label->resize(placement.left + painted.width(), placement.top + painted.height());
    }
}

QSize PreviewPane::DevicePixels(QSize logical) const {
    const qreal ratio = std::max<qreal>(1.0, m_parts.picture->devicePixelRatioF());
    return {int(std::ceil(logical.width() * ratio)), int(std::ceil(logical.height() * ratio))};
}

void PreviewPane::PreviewPaneMnuClick() {
    const bool shown = m_parts.paneAction->isChecked();
    m_parts.details->setVisible(shown);
    if (m_parts.paneShown) m_parts.paneShown(shown);
    btDown->setVisible(shown);
    btUp->setVisible(!shown);
    for (QWidget* control : {static_cast<QWidget*>(btNormal), static_cast<QWidget*>(btScaled),
                             static_cast<QWidget*>(btShrinked), static_cast<QWidget*>(lbPreviewMsg)})
        control->setEnabled(shown);
    if (shown && m_parts.selectedPath) {
        const QString path = m_parts.selectedPath();
        if (!path.isEmpty()) OpenPreview(path);
    }
}

void PreviewPane::CopyPreviewImage() {
    if (m_picture.isNull()) return;
    // The picture as loaded; a preview decoded smaller than the file is decoded again at full
    // size, off the GUI thread. Copy calls this before and after the copy itself, so the full
    // decode is kept for the second call.
    const bool decodedSmaller = m_picture.width() < m_fullWidth;
    const bool haveFull = m_clipboardPath == m_lastStarted && !m_clipboardPicture.isNull();
    if (decodedSmaller && m_clipboardPath != m_lastStarted && m_copyLoader.CurrentPath() != m_lastStarted)
        m_copyLoader.Open({m_lastStarted, PreviewFit::ActualSize, 0, 0});
    putOnClipboard(decodedSmaller && haveFull ? m_clipboardPicture : m_picture);
}

void PreviewPane::copyDecoded(PreviewResult result) {
    if (result.path != m_lastStarted) return;
    m_clipboardPath = result.path;
    m_clipboardPicture = std::move(result.picture);
    // Only while the copy is still what the clipboard holds: a later copy elsewhere stays.
    if (!m_clipboardPicture.isNull() && QApplication::clipboard()->mimeData() == m_putOnClipboard)
        putOnClipboard(m_clipboardPicture);
}

void PreviewPane::putOnClipboard(const QImage& picture) {
    QClipboard* clipboard = QApplication::clipboard();
    // One payload: the picture beside whatever the copy put there, so a paste into a folder
    // still finds the files.
    auto data = std::make_unique<QMimeData>();
    if (const QMimeData* current = clipboard->mimeData()) {
        for (const QString& format : current->formats())
            if (!format.startsWith(QLatin1String("image/")) && !format.startsWith(QLatin1String("application/x-qt-image")))
                data->setData(format, current->data(format));
    }
    data->setImageData(picture);
    m_putOnClipboard = data.get();
    clipboard->setMimeData(data.release());
}

bool PreviewPane::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_parts.caption && event->type() == QEvent::MouseButtonDblClick) {
        m_parts.paneAction->trigger();
        return true;
    }
    if (watched == m_parts.details && event->type() == QEvent::Resize) {
        // The picture follows at once, stretched if it must, and is drawn afresh for the new size
        // once the resize has settled.
        LayoutPreview(0, 0);
        if (!m_picture.isNull()) m_redecodeTimer->start();
    }
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::EnabledChange) {
        if (auto* button = qobject_cast<QToolButton*>(watched)) ShowGlyph(button);
    }
    if (event->type() == QEvent::Enter && (watched == btNormal || watched == btScaled || watched == btShrinked))
        lbPreviewMsg->setText(static_cast<QToolButton*>(watched)->toolTip());
    return QObject::eventFilter(watched, event);
}

}  // namespace kv::viewer
