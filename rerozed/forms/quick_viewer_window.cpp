#include "rerozed/forms/quick_viewer_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <limits>

#include "explorer/routines/orvanta_routines.h"
#include "platform/win/message_dialog.h"
#include "platform/win/program_folder.h"
#include "rerozed/core/display_picture.h"
#include "rerozed/core/language_setup.h"
#include "rerozed/core/quick_viewer_texts.h"
#include "rerozed/forms/picture_view.h"
#include "rerozed/forms/slideshow_dialog.h"

namespace kv::rerozed {
namespace {

// The banner's logo, drawn here rather than shipped as a file.
QPixmap BannerLogo() {
    QPixmap logo(TfrmViewer::kBannerLogoWidth, TfrmViewer::kBannerLogoHeight);
    QPainter painter(&logo);
    QLinearGradient gradient(0, 0, logo.width(), 0);
    gradient.setColorAt(0, QColor(0x1F, 0x3A, 0x5F));
    gradient.setColorAt(1, QColor(0xC0, 0xC0, 0xC0));
    painter.fillRect(logo.rect(), gradient);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(26);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(14, 0, logo.width() - 14, 40), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Tavolin Vistrel"));
    return logo;
}

QToolButton* FlatButton(const QString& text, const QString& hint, const QString& name, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// How long after our own message box closes an activation still counts as its echo.
constexpr int kMessageEchoMs = 500;

}  // namespace

TfrmViewer::TfrmViewer(QWidget* parent) : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("TfrmViewer"));
    setMinimumSize(kMinWindowWidth, kMinWindowHeight);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);

    buildBanner();
    ltPreview = new PictureView(this);
    ltPreview->setObjectName(QStringLiteral("ltPreview"));
    imgAnimatedPreview = new PictureView(this);
    imgAnimatedPreview->setObjectName(QStringLiteral("imgAnimatedPreview"));
    imgAnimatedPreview->hide();
    for (QWidget* picture : {static_cast<QWidget*>(ltPreview), static_cast<QWidget*>(imgAnimatedPreview)}) {
        picture->installEventFilter(this);
        static_cast<QScrollArea*>(picture)->widget()->installEventFilter(this);
    }
    buildMenu();

    Slideshow = new QTimer(this);
    Slideshow->setObjectName(QStringLiteral("Slideshow"));
    // The tick steps directly: a menu item disabled while the menu is up must not swallow it.
    connect(Slideshow, &QTimer::timeout, this, &TfrmViewer::SlideshowTimer);
    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(250);

    fmSlideshow = new TfmSlideshow(this);
    m_dictionaryPath = DictionaryPathFor(QCoreApplication::applicationFilePath(), ExecutableFolder());
    qApp->installEventFilter(this);  // sees every key first
    placeControls();
}

TfrmViewer::~TfrmViewer() { qApp->removeEventFilter(this); }

void TfrmViewer::buildBanner() {
    pnBanner = new QFrame(this);
    pnBanner->setObjectName(QStringLiteral("pnBanner"));
    pnBanner->setFixedHeight(kBannerHeight);
    QPalette silver = pnBanner->palette();
    silver.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    pnBanner->setPalette(silver);
    pnBanner->setAutoFillBackground(true);

    imBanner = new QLabel(pnBanner);
    imBanner->setObjectName(QStringLiteral("imBanner"));
    imBanner->setPixmap(BannerLogo());
    imBanner->setFixedSize(kBannerLogoWidth, kBannerLogoHeight);
    imBanner->setMinimumWidth(0);
    imBanner->installEventFilter(this);

    lbSlogan = new QLabel(QStringLiteral("....."), pnBanner);
    lbSlogan->setObjectName(QStringLiteral("lbSlogan"));
    lbSlogan->setToolTip(QStringLiteral("Visit Tavolin's Homepage"));

    sbClose = FlatButton(QStringLiteral("C&lose"), QStringLiteral("Close Window [ESC]"), QStringLiteral("sbClose"), pnBanner);
    sbTasks = FlatButton(QStringLiteral("&Actions"), QStringLiteral("Display menu of frequently used actions"),
                         QStringLiteral("sbTasks"), pnBanner);
    sbSave = FlatButton(QStringLiteral("&Save"), QString(), QStringLiteral("sbSave"), pnBanner);
    sbUndo = FlatButton(QStringLiteral("&Undo"), QString(), QStringLiteral("sbUndo"), pnBanner);
    sbSave->hide();
    sbUndo->hide();
    connect(sbClose, &QToolButton::clicked, this, &QWidget::close);
    connect(sbTasks, &QToolButton::clicked, this, [this] {
        pmAction->popup(sbTasks->mapToGlobal(QPoint(0, sbTasks->height())));
    });

    // The logo at the left; the info line and the buttons share the row under its text.
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 4, 2);
    row->addSpacing(14);
    row->addWidget(lbSlogan, 1);
    row->addWidget(sbSave);
    row->addWidget(sbUndo);
    row->addWidget(sbTasks);
    row->addWidget(sbClose);
    auto* column = new QVBoxLayout(pnBanner);
    column->setContentsMargins(0, 0, 0, 0);
    column->addStretch();
    column->addLayout(row);
    QPalette onLogo = lbSlogan->palette();
    onLogo.setColor(QPalette::WindowText, Qt::white);
    lbSlogan->setPalette(onLogo);
}

void TfrmViewer::buildMenu() {
    pmAction = new QMenu(this);
    pmAction->setObjectName(QStringLiteral("pmAction"));
    auto add = [this](const QString& text, const QString& name) {
        QAction* action = pmAction->addAction(text);
        action->setObjectName(name);
        return action;
    };
    NextThumbnailMnu = add(QStringLiteral("Next Image"), QStringLiteral("NextThumbnailMnu"));
    NextThumbnailMnu->setShortcut(QKeySequence(Qt::Key_PageDown));
    NextThumbnailMnu->setShortcutContext(Qt::WidgetShortcut);
    PreviousThumbnailMnu = add(QStringLiteral("Previous Image"), QStringLiteral("PreviousThumbnailMnu"));
    PreviousThumbnailMnu->setShortcut(QKeySequence(Qt::Key_PageUp));
    PreviousThumbnailMnu->setShortcutContext(Qt::WidgetShortcut);
    pmAction->addSeparator();
    SlideshowMnu = add(QStringLiteral("Slideshow..."), QStringLiteral("SlideshowMnu"));
    SlideshowMnu->setCheckable(true);
    pmAction->addSeparator();
    StayOnTopMnu = add(QStringLiteral("Stay on Top"), QStringLiteral("StayOnTopMnu"));
    StayOnTopMnu->setCheckable(true);
    StayOnTopMnu->setChecked(true);
    FitToScreenMnu = add(QStringLiteral("Image Must Fit to Screen"), QStringLiteral("FitToScreenMnu"));
    FitToScreenMnu->setCheckable(true);
    FitToScreenMnu->setChecked(true);
    FullscreenMnu = add(QStringLiteral("Fullscreen Mode"), QStringLiteral("FullscreenMnu"));
    FullscreenMnu->setCheckable(true);
    FullscreenMnu->setShortcut(QKeySequence(QStringLiteral("Ctrl+F")));
    FullscreenMnu->setShortcutContext(Qt::WidgetShortcut);
    pmAction->addSeparator();
    CloseMnu = add(QStringLiteral("Close"), QStringLiteral("CloseMnu"));

    connect(NextThumbnailMnu, &QAction::triggered, this, [this] { PreviousThumbnailMnuClick(kNextTag); });
    connect(PreviousThumbnailMnu, &QAction::triggered, this, [this] { PreviousThumbnailMnuClick(kPreviousTag); });
    connect(SlideshowMnu, &QAction::triggered, this, [this] {
        SlideshowMnu->setChecked(!SlideshowMnu->isChecked());  // the command sets the mark itself
        SlideshowMnuClick();
    });
    connect(StayOnTopMnu, &QAction::triggered, this, [this](bool on) { SetStayOnTop(on); });
    connect(FitToScreenMnu, &QAction::triggered, this, [this] { toggleFitToScreen(); });
    connect(FullscreenMnu, &QAction::triggered, this, [this] { toggleFullScreen(); });
    connect(CloseMnu, &QAction::triggered, this, &QWidget::close);
    // While a slideshow runs, stepping by hand from the menu is off.
    connect(pmAction, &QMenu::aboutToShow, this, [this] {
        const bool running = Slideshow->isActive();
        NextThumbnailMnu->setEnabled(!running);
        PreviousThumbnailMnu->setEnabled(!running);
    });
}

QSize TfrmViewer::screenSize() const {
    if (m_screenOverride.isValid()) return m_screenOverride;
    const QScreen* current = screen() ? screen() : QGuiApplication::primaryScreen();
    return current ? current->size() : QSize(1024, 768);
}

const QImage& TfrmViewer::shownPicture() const {
    return imgAnimatedPreview->isVisible() || !imgAnimatedPreview->isHidden() ? imgAnimatedPreview->picture()
                                                                             : ltPreview->picture();
}

void TfrmViewer::setScanningText(const QString& name) {
    lbSlogan->setText(QStringLiteral("Scanning: ") + QFileInfo(name).fileName());
    lbSlogan->repaint();
}

void TfrmViewer::start(const QStringList& arguments) {
    lbSlogan->setText(QStringLiteral("....."));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const StartPlan plan = m_session.readCommandLine(arguments, [this](const QString& picture) {
        // Repainting every line of a long list would cost more than reading it.
        if (m_session.Pictures.size() < 200) setScanningText(picture);
    });
    QApplication::restoreOverrideCursor();
    if (!plan.error.isEmpty()) {
        MessageDlg(plan.error, MsgDlgType::Error, mbOK);
        return;
    }
    if (m_session.FullScreen) FullscreenMnu->setChecked(true);
    display(plan.startFile);
    if (plan.openSlideshow && !m_closing) SlideshowMnuClick();
}

void TfrmViewer::display(const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        MessageDlg(OpenErrorText(path, QStringLiteral("File not found.")), MsgDlgType::Error, mbOK);
        close();
        return;
    }
    const bool slideshowWasOn = Slideshow->isActive();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Decode no larger than the layout will show the picture, unless it is shown at actual size.
    const bool fit = FitToScreenMnu->isChecked();
    auto shownSize = [this, fit](QSize full) {
        AdjustLayout(full.width(), full.height());
        if (!fit || !m_layout.fitPicture) return QSize();
        return QSize(qMax(1, int(full.width() * m_layout.scale + 0.5)), qMax(1, int(full.height() * m_layout.scale + 0.5)));
    };
    DisplayPicture picture;
    QString error;
    if (LoadDisplayPicture(path, shownSize, &picture, &error)) {
        if (TakesGifPath(path)) {
            imgAnimatedPreview->setFrames(picture.frames, picture.delays);
            imgAnimatedPreview->show();
            ltPreview->hide();
            ltPreview->setPicture(picture.image);
        } else {
            imgAnimatedPreview->clear();
            imgAnimatedPreview->hide();
            ltPreview->show();
            ltPreview->setPicture(picture.image);
            ltPreview->raise();
        }
        AdjustLayout(picture.width, picture.height);
        m_session.CurrentFile = path;
        lbSlogan->setText(InfoLineText(QFileInfo(path).fileName(), picture.width, picture.height, picture.bitsPerPixel,
                                       OrvantaRoutines::FileSizeOf(path)));
    } else {
        MessageDlg(OpenErrorText(path, error), MsgDlgType::Error, mbOK);
    }
    setWindowTitle(path);
    if (slideshowWasOn && !Slideshow->isActive()) Slideshow->start();
    if (!slideshowWasOn && Slideshow->isActive()) Slideshow->stop();
    QApplication::restoreOverrideCursor();
}

void TfrmViewer::AdjustLayout(int width, int height) {
    PictureWidth = width;
    PictureHeight = height;
    m_layout = ComputeQuickViewerLayout(QSize(width, height), screenSize(), kBannerLogoHeight,
                                        pnBanner->isHidden() ? 0 : kBannerHeight, m_session.FullScreen);
    const bool fit = m_layout.fitPicture && (FitToScreenMnu->isChecked() || m_session.FullScreen);
    ltPreview->setFitMode(fit);
    imgAnimatedPreview->setFitMode(fit);
    setGeometry(m_layout.window);
    placeControls();
}

void TfrmViewer::placeControls() {
    const int top = pnBanner->isHidden() ? 0 : kBannerHeight;
    pnBanner->setGeometry(0, 0, width(), kBannerHeight);
    QRect area(0, top, width(), qMax(0, height() - top));
    if (m_session.FullScreen && !m_layout.fitPicture && !m_layout.picture.isEmpty())
        area = m_layout.picture.intersected(rect());
    ltPreview->setGeometry(area);
    imgAnimatedPreview->setGeometry(area);
}

void TfrmViewer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeControls();
}

void TfrmViewer::SetStayOnTop(bool on) {
    const QRect frame = geometry();
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    setGeometry(frame);
    if (visible) show();
}

void TfrmViewer::toggleFitToScreen() {
    const bool fit = FitToScreenMnu->isChecked();
    const bool visible = isVisible();
    setWindowFlag(Qt::FramelessWindowHint, fit);
    if (fit) {
        AdjustLayout(PictureWidth, PictureHeight);
    } else {
        ltPreview->setFitMode(false);
        imgAnimatedPreview->setFitMode(false);
    }
    if (visible) show();
    // At actual size the picture needs its full resolution.
    if (!m_session.CurrentFile.isEmpty() && !fit) display(m_session.CurrentFile);
}

void TfrmViewer::toggleFullScreen() {
    m_session.FullScreen = FullscreenMnu->isChecked();
    AdjustLayout(PictureWidth, PictureHeight);
    if (!m_session.CurrentFile.isEmpty()) display(m_session.CurrentFile);
}

void TfrmViewer::PreviousThumbnailMnuClick(int tag) {
    if (!m_session.ListReady) {
        const QString info = lbSlogan->text();
        m_session.ensureListReady([this](const QString& name) {
            setScanningText(name);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
        lbSlogan->setText(info);
    }
    const int previousIndex = m_session.CurrentIndex;
    const StepResult step = tag == kNextTag ? m_session.next() : m_session.previous();
    if (!step.moved) return;  // nothing to step through
    if (step.stopSlideshow) Slideshow->stop();
    try {
        display(m_session.Pictures.at(step.index));
    } catch (const std::exception&) {
        m_session.CurrentIndex = previousIndex;
        display(m_session.Pictures.value(previousIndex));
    }
}

void TfrmViewer::SlideshowMnuClick() {
    Slideshow->stop();
    fmSlideshow->Delay = m_session.Delay < 1 ? 2 : m_session.Delay;
    fmSlideshow->Loop = m_session.Loop;
    fmSlideshow->lbLocation->setText(m_session.Location);
    fmSlideshow->lbFiles->setText(QString::number(m_session.Pictures.size()));
    if (fmSlideshow->exec() == QDialog::Accepted) {
        m_session.setSlideshowSettings(fmSlideshow->Delay, fmSlideshow->Loop);
        m_session.rewindIfAtEnd();
        SetSlideshow(true);
    } else {
        close();
    }
}

void TfrmViewer::SetSlideshow(bool on) {
    pnBanner->setVisible(!on);
    SlideshowMnu->setChecked(on);
    m_session.FullScreen = on;
    FullscreenMnu->setChecked(on);
    // Computed in 64 bits: the dialog refuses delays a timer cannot hold.
    const qint64 interval = qint64(m_session.Delay) * 1000;
    Slideshow->setInterval(int(std::clamp<qint64>(interval, 1, std::numeric_limits<int>::max())));
    if (on)
        Slideshow->start();
    else
        Slideshow->stop();
    placeControls();
}

void TfrmViewer::FormActivate() {
    if (m_showingLanguageMessage) return;
    // Closing our own message box activates the window again: that is no new activation.
    if (m_sinceLanguageMessage.isValid() && m_sinceLanguageMessage.elapsed() < kMessageEchoMs) {
        m_sinceLanguageMessage.invalidate();
        return;
    }
    const QString message = SetUpLanguage(this, m_dictionary, m_dictionaryPath);
    if (message.isEmpty()) return;
    m_showingLanguageMessage = true;
    MessageDlg(message, MsgDlgType::Error, mbOK);
    m_showingLanguageMessage = false;
    m_sinceLanguageMessage.start();
}

void TfrmViewer::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
    QWidget::changeEvent(event);
}

void TfrmViewer::closeEvent(QCloseEvent* event) {
    m_closing = true;
    Slideshow->stop();
    Timer->stop();
    QString temporaryFolder;
    OrvantaRoutines::GetTempDirectory(temporaryFolder);
    // Only a list Viewer made goes: a mistyped argument must not delete a user's file.
    if (!m_session.ListFile.isEmpty() && QFileInfo(m_session.ListFile).isFile() &&
        IsViewerListFile(m_session.ListFile, temporaryFolder))
        QFile::remove(m_session.ListFile);
    event->accept();
}

void TfrmViewer::hideEvent(QHideEvent* event) {
    if (m_closing) {
        ltPreview->clear();
        imgAnimatedPreview->clear();
    }
    QWidget::hideEvent(event);
}

void TfrmViewer::beginMove() {
    if (QWindow* handle = windowHandle()) handle->startSystemMove();
}

void TfrmViewer::mousePressEvent(QMouseEvent* event) {
    // Any bare part of the window drags it, as a caption would.
    if (event->button() == Qt::LeftButton) beginMove();
    QWidget::mousePressEvent(event);
}

void TfrmViewer::contextMenuEvent(QContextMenuEvent* event) { pmAction->popup(event->globalPos()); }

bool TfrmViewer::handleKey(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_PageDown:
    case Qt::Key_Right:
        PreviousThumbnailMnuClick(kNextTag);
        return true;
    case Qt::Key_PageUp:
    case Qt::Key_Left:
        PreviousThumbnailMnuClick(kPreviousTag);
        return true;
    case Qt::Key_Escape:
        m_session.StopScan = true;
        if (SlideshowMnu->isChecked()) {
            SlideshowMnu->setChecked(false);
            Slideshow->stop();
        }
        close();
        return true;
    case Qt::Key_F:
        if (event->modifiers() & Qt::ControlModifier) {
            FullscreenMnu->trigger();
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool TfrmViewer::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        // Keys reach this window first, before any of its controls (not its dialogs).
        auto* target = qobject_cast<QWidget*>(watched);
        if (target && target->window() == this) return handleKey(static_cast<QKeyEvent*>(event));
        return false;
    }
    if (watched == this || !qobject_cast<QWidget*>(watched) || static_cast<QWidget*>(watched)->window() != this)
        return false;
    if (event->type() == QEvent::MouseButtonDblClick && watched != imBanner) {
        close();
        return true;
    }
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() != Qt::RightButton) {
        beginMove();
        return false;
    }
    return false;
}

}  // namespace kv::rerozed
