#include "rerozed/forms/frm_viewer.h"

#include "platform/shell/native_path.h"

#include <QAction>
#include <QClipboard>
#include <QMimeData>
#include <QUrl>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoopLocker>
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
#include <QScopeGuard>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <limits>
#include <utility>

#include "platform/routines/orvanta_routines.h"
#include "platform/desktop/readable_colors.h"
#include "platform/win/message_dialog.h"
#include "platform/win/program_folder.h"
#include "rerozed/core/display_picture.h"
#include "rerozed/core/language_setup.h"
#include "rerozed/core/quick_viewer_texts.h"
#include "rerozed/forms/picture_view.h"
#include "rerozed/forms/fm_slideshow.h"
#include "rerozed/forms/info_line.h"
#include "rerozed/forms/widget_edit_dialogs.h"
#include "rerozed/core/drop_files_block.h"
#include "rerozed/core/picture_effects.h"
#include "rerozed/core/save_target.h"
#include "platform/com/com_runtime.h"
#include "platform/com/error_info.h"
#include "platform/imaging/imaging_image.h"
#include "platform/registry/tregistry.h"
#include "platform/shellverbs/file_clipboard.h"
#include "platform/shellverbs/file_transfer.h"
#include "platform/win/program_start.h"

namespace kv::rerozed {
namespace {

// The banner's logo, drawn here rather than shipped as a file.
QPixmap BannerLogo(qreal devicePixelRatio) {
    const QSize size(TfrmViewer::kBannerLogoWidth, TfrmViewer::kBannerLogoHeight);
    QPixmap logo(size * devicePixelRatio);
    logo.setDevicePixelRatio(devicePixelRatio);
    QPainter painter(&logo);
    QLinearGradient gradient(0, 0, size.width(), 0);
    gradient.setColorAt(0, QColor(0x1F, 0x3A, 0x5F));
    gradient.setColorAt(1, QColor(0xC0, 0xC0, 0xC0));
    painter.fillRect(QRect(QPoint(0, 0), size), gradient);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(26);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(14, 0, size.width() - 14, 40), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Tavolin Vistrel"));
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

// The brand's web site.
constexpr char kHomepage[] = "https://www.tavolin.example/";

// How long the window stays for the web site's opener to answer before it closes anyway.
constexpr int kOpenerPatienceMs = 3000;

// How long Rerozed waits on for the web site's opener once its window has closed: a failure
// that comes later is no longer told.
constexpr int kOpenerWaitAfterCloseMs = 60000;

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
    m_openerPatience = new QTimer(this);
    m_openerPatience->setSingleShot(true);
    connect(m_openerPatience, &QTimer::timeout, this, &QWidget::close);
    m_openerWaitAfterClose = new QTimer(this);
    m_openerWaitAfterClose->setSingleShot(true);
    m_openerWaitAfterClose->setInterval(kOpenerWaitAfterCloseMs);
    connect(m_openerWaitAfterClose, &QTimer::timeout, this, [this] { m_homepageOpener.reset(); });

    fmSlideshow = new TfmSlideshow(this);
    m_dialogs = std::make_unique<WidgetEditDialogs>();
    lbSlogan->installEventFilter(this);
    m_dictionaryPath = DictionaryPathFor(QCoreApplication::applicationFilePath(), ExecutableFolder());
    qApp->installEventFilter(this);  // sees every key first
    placeControls();
}

TfrmViewer::~TfrmViewer() { qApp->removeEventFilter(this); }

void TfrmViewer::buildBanner() {
    pnBanner = new QFrame(this);
    pnBanner->setObjectName(QStringLiteral("pnBanner"));
    pnBanner->setFixedHeight(kBannerHeight);
    PairTextWithBackground(pnBanner, QColor(0xC0, 0xC0, 0xC0));  // silver, with text that reads on it

    imBanner = new QLabel(pnBanner);
    imBanner->setObjectName(QStringLiteral("imBanner"));
    imBanner->setFixedSize(kBannerLogoWidth, kBannerLogoHeight);
    imBanner->setMinimumWidth(0);
    imBanner->installEventFilter(this);

    drawBannerLogo();

    lbSlogan = new InfoLine(QStringLiteral("....."), pnBanner);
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
    connect(sbTasks, &QToolButton::clicked, this, &TfrmViewer::sbTasksClick);
    connect(sbSave, &QToolButton::clicked, this, &TfrmViewer::sbSaveClick);
    connect(sbUndo, &QToolButton::clicked, this, &TfrmViewer::sbUndoClick);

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

void TfrmViewer::drawBannerLogo() { imBanner->setPixmap(BannerLogo(std::max<qreal>(1.0, devicePixelRatioF()))); }

void TfrmViewer::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    drawBannerLogo();
    // Moved to a screen of another scale, the logo is drawn again for it.
    if (QWindow* handle = windowHandle(); handle && !std::exchange(m_followsScreen, true))
        connect(handle, &QWindow::screenChanged, this, &TfrmViewer::drawBannerLogo);
}

void TfrmViewer::buildMenu() {
    pmAction = new QMenu(this);
    pmAction->setObjectName(QStringLiteral("pmAction"));
    auto add = [](QMenu* menu, const QString& text, const QString& name) {
        QAction* action = menu->addAction(text);
        action->setObjectName(name);
        return action;
    };
    NextThumbnailMnu = add(pmAction, QStringLiteral("Next Image"), QStringLiteral("NextThumbnailMnu"));
    NextThumbnailMnu->setShortcut(QKeySequence(Qt::Key_PageDown));
    PreviousThumbnailMnu = add(pmAction, QStringLiteral("Previous Image"), QStringLiteral("PreviousThumbnailMnu"));
    PreviousThumbnailMnu->setShortcut(QKeySequence(Qt::Key_PageUp));
    SlideshowMnu = add(pmAction, QStringLiteral("Slideshow..."), QStringLiteral("SlideshowMnu"));
    SlideshowMnu->setCheckable(true);

    EditMnu = pmAction->addMenu(QStringLiteral("Edit"));
    EditMnu->setObjectName(QStringLiteral("EditMnu"));
    ResizeMnu = add(EditMnu, QStringLiteral("&Resize..."), QStringLiteral("ResizeMnu"));
    ResampleMnu = add(EditMnu, QStringLiteral("Re&sample..."), QStringLiteral("ResampleMnu"));
    RotateMnu = add(EditMnu, QStringLiteral("Rotate 90 Degrees"), QStringLiteral("RotateMnu"));
    RotateMnu->setShortcut(QKeySequence(QStringLiteral("Ctrl+R")));
    EditMnu->addSeparator();
    BrightnessMnu = add(EditMnu, QStringLiteral("&Brightness..."), QStringLiteral("BrightnessMnu"));
    ContrastMnu = add(EditMnu, QStringLiteral("&Contrast..."), QStringLiteral("ContrastMnu"));
    HueMnu = add(EditMnu, QStringLiteral("&Hue..."), QStringLiteral("HueMnu"));
    SaturationMnu = add(EditMnu, QStringLiteral("&Saturation..."), QStringLiteral("SaturationMnu"));
    GrayscaleMnu = add(EditMnu, QStringLiteral("&Grayscale"), QStringLiteral("GrayscaleMnu"));
    EditMnu->addSeparator();
    SharpenMnu = add(EditMnu, QStringLiteral("&Sharpen..."), QStringLiteral("SharpenMnu"));
    BlurMnu = add(EditMnu, QStringLiteral("&Blur..."), QStringLiteral("BlurMnu"));
    EmbossMnu = add(EditMnu, QStringLiteral("&Emboss..."), QStringLiteral("EmbossMnu"));
    GradientMnu = add(EditMnu, QStringLiteral("&Gradient..."), QStringLiteral("GradientMnu"));
    MosaicMnu = add(EditMnu, QStringLiteral("&Mosaic..."), QStringLiteral("MosaicMnu"));
    OilifyMnu = add(EditMnu, QStringLiteral("&Oilify..."), QStringLiteral("OilifyMnu"));
    const std::pair<QAction*, int> tags[] = {
        {BrightnessMnu, 1}, {ContrastMnu, 2}, {HueMnu, 3}, {SaturationMnu, 4}, {GrayscaleMnu, 5},
        {SharpenMnu, 20}, {BlurMnu, 21}, {EmbossMnu, 22}, {GradientMnu, 23}, {MosaicMnu, 24},
        {OilifyMnu, 25}, {ResizeMnu, 26}, {ResampleMnu, 27},
    };
    for (const auto& [action, tag] : tags) {
        action->setData(tag);
        connect(action, &QAction::triggered, this, [this, tag = tag] { BrightnessMnuClick(tag); });
    }
    connect(RotateMnu, &QAction::triggered, this, &TfrmViewer::RotateMnuClick);

    // Hand-offs to programs of the family outside this system; nothing shows them.
    SendToTavolin1 = add(pmAction, QStringLiteral("Send To Tavolin..."), QStringLiteral("SendToTavolin1"));
    OpeninViewer1 = add(pmAction, QStringLiteral("Open in Corvane..."), QStringLiteral("OpeninViewer1"));
    Sendviaemail1 = add(pmAction, QStringLiteral("Send via email..."), QStringLiteral("Sendviaemail1"));
    Sendviaemail1->setShortcut(QKeySequence(Qt::Key_F4));
    Sendviaemail1->setEnabled(false);
    for (QAction* hidden : {SendToTavolin1, OpeninViewer1, Sendviaemail1}) hidden->setVisible(false);
    connect(SendToTavolin1, &QAction::triggered, this, &TfrmViewer::SendToTavolin1Click);
    connect(OpeninViewer1, &QAction::triggered, this, &TfrmViewer::OpeninViewer1Click);
    connect(Sendviaemail1, &QAction::triggered, this, &TfrmViewer::Sendviaemail1Click);

    CopyImage1 = add(pmAction, QStringLiteral("Copy Image to Clipboard"), QStringLiteral("CopyImage1"));
    CopyImage1->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
    SaveImagetoMnu = add(pmAction, QStringLiteral("Copy Image to location..."), QStringLiteral("SaveImagetoMnu"));
    SaveImagetoMnu->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    SaveAs1 = add(pmAction, QStringLiteral("Save As..."), QStringLiteral("SaveAs1"));
    connect(CopyImage1, &QAction::triggered, this, &TfrmViewer::CopyImage1Click);
    connect(SaveImagetoMnu, &QAction::triggered, this, &TfrmViewer::SaveImagetoMnuClick);
    connect(SaveAs1, &QAction::triggered, this, &TfrmViewer::SaveAs1Click);
    pmAction->addSeparator();

    FullscreenMnu = add(pmAction, QStringLiteral("Fullscreen Mode"), QStringLiteral("FullscreenMnu"));
    FullscreenMnu->setCheckable(true);
    FullscreenMnu->setShortcut(QKeySequence(QStringLiteral("Ctrl+F")));
    FitToScreenMnu = add(pmAction, QStringLiteral("Image Must Fit to Screen"), QStringLiteral("FitToScreenMnu"));
    FitToScreenMnu->setCheckable(true);
    FitToScreenMnu->setChecked(true);
    StayOnTopMnu = add(pmAction, QStringLiteral("Stay on Top"), QStringLiteral("StayOnTopMnu"));
    StayOnTopMnu->setCheckable(true);
    StayOnTopMnu->setChecked(true);
    pmAction->addSeparator();
    VisitTavolinsHomepageMnu = add(pmAction, QStringLiteral("Visit Tavolin's Homepage!"), QStringLiteral("VisitTavolinsHomepageMnu"));
    connect(VisitTavolinsHomepageMnu, &QAction::triggered, this, &TfrmViewer::VisitTavolinsHomepageMnuClick);
    CloseMnu = add(pmAction, QStringLiteral("Close"), QStringLiteral("CloseMnu"));

    // The window handles the keys itself (they reach it first); the menu only shows them.
    const QList<QAction*> withKeys = {NextThumbnailMnu, PreviousThumbnailMnu, RotateMnu, Sendviaemail1,
                                      CopyImage1, SaveImagetoMnu, FullscreenMnu};
    for (QAction* action : withKeys) action->setShortcutContext(Qt::WidgetShortcut);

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
    connect(pmAction, &QMenu::aboutToShow, this, &TfrmViewer::pmActionPopup);
}

void TfrmViewer::pmActionPopup() {
    // While a slideshow runs, stepping and editing by hand are off.
    const bool idle = !Slideshow->isActive();
    for (QAction* action : {NextThumbnailMnu, PreviousThumbnailMnu, EditMnu->menuAction(), SendToTavolin1,
                            SaveImagetoMnu, FitToScreenMnu, StayOnTopMnu, RotateMnu, FullscreenMnu})
        action->setEnabled(idle);
}

void TfrmViewer::sbTasksClick() {
    const QPoint at(sbTasks->geometry().left() + sbTasks->width() - 10, sbTasks->geometry().top());
    pmAction->popup(sbTasks->parentWidget()->mapToGlobal(at));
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
    lbSlogan->setText(QStringLiteral("Scanning: ") + kv::shell::DisplayTextOfPath(QFileInfo(name).fileName()));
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
        MessageDlg(this, plan.error, MsgDlgType::Error, mbOK);
        return;
    }
    if (m_session.FullScreen) FullscreenMnu->setChecked(true);
    display(plan.startFile);
    if (plan.openSlideshow && !m_closing) SlideshowMnuClick();
}

void TfrmViewer::display(const QString& path) {
    if (path.isEmpty() || !kv::shell::IsRegularFilePath(path)) {
        MessageDlg(this, OpenErrorText(path, QStringLiteral("File not found.")), MsgDlgType::Error, mbOK);
        close();
        return;
    }
    const bool slideshowWasOn = Slideshow->isActive();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_editor.reset();
    setModified(false);
    // Decode no larger than the layout will show the picture, unless it is shown at actual size.
    const bool fit = FitToScreenMnu->isChecked();
    // With the screen's device pixels, so the picture is sharp on a dense screen too.
    const qreal ratio = std::max<qreal>(1.0, devicePixelRatioF());
    auto shownSize = [this, fit, ratio](QSize full) {
        AdjustLayout(full.width(), full.height());
        if (!fit || !m_layout.fitPicture) return QSize();
        const qreal scale = std::min<qreal>(1.0, m_layout.scale * ratio);
        return QSize(qMax(1, int(full.width() * scale + 0.5)), qMax(1, int(full.height() * scale + 0.5)));
    };
    DisplayPicture picture;
    QString error;
    if (LoadDisplayPicture(path, shownSize, &picture, &error)) {
        if (TakesGifPath(path)) {
            imgAnimatedPreview->setAnimation(picture.animation, picture.image);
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
        lbSlogan->setInfo(kv::shell::DisplayTextOfPath(QFileInfo(path).fileName()),
                          InfoLineDetails(picture.width, picture.height, picture.bitsPerPixel, OrvantaRoutines::FileSizeOf(path)));
    } else {
        MessageDlg(this, OpenErrorText(path, error), MsgDlgType::Error, mbOK);
    }
    setWindowTitle(kv::shell::DisplayTextOfPath(path));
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
    setMinimumSize(m_layout.minimum);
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
    if (!fit) showAgain();
}

void TfrmViewer::toggleFullScreen() {
    m_session.FullScreen = FullscreenMnu->isChecked();
    AdjustLayout(PictureWidth, PictureHeight);
    showAgain();
}

void TfrmViewer::showAgain() {
    if (m_session.CurrentFile.isEmpty()) return;
    // An unsaved edit lives only in the working copy: reading the file again would drop it.
    if (m_session.Modified) {
        showWorkingCopy();
    } else {
        display(m_session.CurrentFile);
    }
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
    if (!m_session.Pictures.isEmpty() && !promptForSave(true, false)) {
        Slideshow->stop();  // the edit stays; the slideshow waits for the user
        return;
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
    MessageDlg(this, message, MsgDlgType::Error, mbOK);
    m_showingLanguageMessage = false;
    m_sinceLanguageMessage.start();
}

void TfrmViewer::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
    QWidget::changeEvent(event);
}

void TfrmViewer::closeEvent(QCloseEvent* event) {
    Slideshow->stop();
    Timer->stop();
    if (!promptForSave(true, false)) {
        event->ignore();
        return;
    }
    m_closing = true;
    QString temporaryFolder;
    OrvantaRoutines::GetTempDirectory(temporaryFolder);
    // Only a list Viewer made goes: a mistyped argument must not delete a user's file.
    if (!m_session.ListFile.isEmpty() && kv::shell::IsRegularFilePath(m_session.ListFile) &&
        IsViewerListFile(m_session.ListFile, temporaryFolder))
        kv::shell::RemoveFilePath(m_session.ListFile);
    // An opener that waits for the browser it started keeps Rerozed no longer than this.
    if (m_homepageOpener) m_openerWaitAfterClose->start();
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
    if (m_systemMove) {
        m_systemMove();
    } else if (QWindow* handle = windowHandle()) {
        handle->startSystemMove();
    }
}

bool TfrmViewer::isPicture(const QWidget* widget) const {
    // Not the picture's scroll bars: they take their own clicks.
    for (const PictureView* view : {ltPreview, imgAnimatedPreview})
        if (widget == view->viewport() || view->viewport()->isAncestorOf(widget)) return true;
    return false;
}

bool TfrmViewer::dragsWindow(const QWidget* widget) const {
    // Never a control, which takes its own clicks.
    return widget == this || widget == pnBanner || widget == imBanner || isPicture(widget);
}

void TfrmViewer::followMouseForMove(QObject* watched, QEvent* event) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint at = mouse->globalPosition().toPoint();
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        // Seen again by each parent the press travels up to: only the widget under the mouse counts.
        QWidget* under = childAt(mapFromGlobal(at));
        if (watched != (under ? under : this)) return;
        m_movePress = mouse->button() == Qt::LeftButton && dragsWindow(under ? under : this) ? std::optional(at) : std::nullopt;
        return;
    }
    case QEvent::MouseMove:
        // A press that turns into a drag moves the window; one released where it was is a click.
        if (m_movePress && (mouse->buttons() & Qt::LeftButton) &&
            (at - *m_movePress).manhattanLength() >= QApplication::startDragDistance()) {
            m_movePress.reset();
            beginMove();
        }
        return;
    case QEvent::MouseButtonRelease:
        m_movePress.reset();
        return;
    default:
        return;
    }
}

bool TfrmViewer::isSloganClick(const QMouseEvent* mouse) {
    // The line holds the mouse from press to release wherever it goes: a press dragged away
    // and let go over the picture is no click.
    const QPoint at = mouse->globalPosition().toPoint();
    switch (mouse->type()) {
    case QEvent::MouseButtonPress:
        m_sloganPress = mouse->button() == Qt::LeftButton ? std::optional(at) : std::nullopt;
        return false;
    case QEvent::MouseMove:
        if (m_sloganPress && (at - *m_sloganPress).manhattanLength() >= QApplication::startDragDistance())
            m_sloganPress.reset();
        return false;
    case QEvent::MouseButtonRelease: {
        if (mouse->button() != Qt::LeftButton) return false;
        const bool click = m_sloganPress && (at - *m_sloganPress).manhattanLength() < QApplication::startDragDistance() &&
                           lbSlogan->rect().contains(mouse->position().toPoint());
        m_sloganPress.reset();
        return click;
    }
    default:
        return false;
    }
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
        return triggerMenuShortcut(event);
    default:
        return triggerMenuShortcut(event);
    }
}

bool TfrmViewer::triggerMenuShortcut(QKeyEvent* event) {
    if (event->key() == Qt::Key_Control || event->key() == Qt::Key_Shift || event->key() == Qt::Key_Alt ||
        event->key() == Qt::Key_Meta || event->key() == Qt::Key_unknown)
        return false;
    const QKeySequence pressed(QKeyCombination(event->modifiers() & ~Qt::KeypadModifier, Qt::Key(event->key())));
    pmActionPopup();  // the commands are on or off as they would be in the opened menu
    std::function<QAction*(QMenu*)> find = [&](QMenu* menu) -> QAction* {
        for (QAction* action : menu->actions()) {
            if (action->isSeparator() || !action->isVisible() || !action->isEnabled()) continue;
            if (QMenu* sub = action->menu()) {
                if (QAction* found = find(sub)) return found;
            } else if (action->shortcut() == pressed) {
                return action;
            }
        }
        return nullptr;
    };
    QAction* command = find(pmAction);
    if (!command) return false;
    command->trigger();
    return true;
}

bool TfrmViewer::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Hide) {
        // A box or dialog of ours closed: the window manager may hand the activation to another
        // window, and a slideshow's Esc would go there.
        auto* box = qobject_cast<QWidget*>(watched);
        if (box && box != this && box->isWindow() && box->windowType() == Qt::Dialog && box->parentWidget() &&
            box->parentWidget()->window() == this)
            QTimer::singleShot(0, this, &TfrmViewer::takeKeysBack);
        return false;
    }
    if (event->type() == QEvent::KeyPress) {
        // Keys reach this window first, before any of its controls (not its dialogs).
        auto* target = qobject_cast<QWidget*>(watched);
        if (target && target->window() == this) return handleKey(static_cast<QKeyEvent*>(event));
        return false;
    }
    if (!qobject_cast<QWidget*>(watched) || static_cast<QWidget*>(watched)->window() != this) return false;
    const bool mouse = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove ||
                       event->type() == QEvent::MouseButtonRelease;
    if (mouse) followMouseForMove(watched, event);
    if (watched == lbSlogan) {
        if (mouse && isSloganClick(static_cast<QMouseEvent*>(event))) VisitTavolinsHomepageMnuClick();
        return false;
    }
    if (event->type() == QEvent::MouseButtonDblClick && isPicture(static_cast<QWidget*>(watched))) {
        close();
        return true;
    }
    return false;
}

void TfrmViewer::takeKeysBack() {
    // Not while a box is still open, and not on the way out. Asked even when the window seems
    // active: the window manager's choice made as the box went may not have arrived yet.
    if (m_closing || !isVisible() || QApplication::activeModalWidget()) return;
    raise();
    activateWindow();
}

void TfrmViewer::setModified(bool modified) {
    m_session.Modified = modified;
    sbSave->setVisible(modified);
    sbUndo->setVisible(modified);
}

bool TfrmViewer::applyEdit(const std::function<QImage(const QImage&)>& edit) {
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool loaded = m_editor.ensureLoaded(m_session.CurrentFile, &error);
    if (loaded) m_editor.setPicture(edit(m_editor.picture()));
    QApplication::restoreOverrideCursor();
    if (!loaded) {
        MessageDlg(this, OpenErrorText(m_session.CurrentFile, error), MsgDlgType::Error, mbOK);
        return false;
    }
    showWorkingCopy();
    return true;
}

void TfrmViewer::showWorkingCopy() {
    // The screen gets the edited picture at the size it is shown; an animated GIF keeps playing
    // its frames while the still behind it carries the edits.
    const QImage& picture = m_editor.picture();
    const QSize area = (ltPreview->size().isEmpty() ? screenSize() : ltPreview->size()) * std::max<qreal>(1.0, devicePixelRatioF());
    const bool shrink = ltPreview->fitMode() && (picture.width() > area.width() || picture.height() > area.height());
    ltPreview->setPicture(shrink ? picture.scaled(area, Qt::KeepAspectRatio, Qt::SmoothTransformation) : picture);
}

void TfrmViewer::BrightnessMnuClick(int tag) {
    static const std::pair<int, Effect> kEffects[] = {
        {1, Effect::Brightness}, {2, Effect::Contrast}, {3, Effect::Hue}, {4, Effect::Saturation},
        {20, Effect::Sharpen}, {21, Effect::Blur}, {22, Effect::Emboss}, {23, Effect::Gradient},
        {24, Effect::Mosaic}, {25, Effect::Oilify},
    };
    if (m_session.CurrentFile.isEmpty()) return;
    bool edited = false;
    if (tag == 5) {
        edited = applyEdit(Grayscale8);
    } else if (tag == 26 || tag == 27) {
        int width = PictureWidth;
        int height = PictureHeight;
        if (m_dialogs->runSize(this, tag == 27, &width, &height) == kDialogConfirmed) {
            const bool smooth = tag == 27;
            edited = applyEdit([=](const QImage& picture) { return Resized(picture, width, height, smooth); });
            if (edited) AdjustLayout(m_editor.picture().width(), m_editor.picture().height());
            if (edited) showWorkingCopy();
        }
    } else {
        for (const auto& [effectTag, effect] : kEffects) {
            if (effectTag != tag) continue;
            QString error;
            if (!m_editor.ensureLoaded(m_session.CurrentFile, &error)) {
                MessageDlg(this, OpenErrorText(m_session.CurrentFile, error), MsgDlgType::Error, mbOK);
                return;
            }
            int strength = RangeOf(effect).initial;
            if (m_dialogs->runEffect(this, effect, m_editor.picture(), &strength) == kDialogConfirmed)
                edited = applyEdit([=](const QImage& picture) { return ApplyEffect(picture, effect, strength); });
        }
    }
    // A cancelled dialog leaves the state as it was, an earlier edit included.
    if (edited) setModified(true);
}

void TfrmViewer::RotateMnuClick() {
    if (m_session.CurrentFile.isEmpty() || !applyEdit(Rotate90)) return;
    setModified(true);
    if (FitToScreenMnu->isChecked()) {
        AdjustLayout(PictureHeight, PictureWidth);
        showWorkingCopy();
    }
}

bool TfrmViewer::promptForSave(bool ask, bool saveAs) {
    if (!m_session.Modified && !saveAs) return true;
    const QString current = m_session.Pictures.value(m_session.CurrentIndex, m_session.CurrentFile);
    if (ask && MessageDlg(this, QStringLiteral("The file \"%1\" has been modified.  Save changes?").arg(current),
                          MsgDlgType::Confirmation, mbYes | mbNo) != mrYes) {
        setModified(false);
        return true;
    }
    SaveChoice choice = m_dialogs->runSave(this, FolderOf(current), QFileInfo(current).fileName());
    if (choice.answer == kDialogCancelled) {
        setModified(false);
        return true;
    }
    // Whatever dialog answered, the bytes written are of the type the file's name says.
    const SaveTarget target = ResolveSaveTarget(choice.path, choice.format);
    choice.path = target.path;
    choice.format = target.format;
    int answer = choice.answer;
    QString error;
    if (answer == kDialogConfirmed) {
        // Save As without edits writes the picture as it is on disk, at full size.
        if (m_editor.ensureLoaded(m_session.CurrentFile, &error)) answer = m_editor.save(choice.path, choice.format, &error);
        else answer = -1;
    }
    if (answer == kDialogConfirmed) {
        m_session.Pictures.insert(qBound(0, m_session.CurrentIndex, int(m_session.Pictures.size())), choice.path);
        setModified(false);
        showSavedInfo(choice.path);
        return true;
    }
    MessageDlg(this, QStringLiteral("The following error occured:\r(%1) %2.\rCheck for permission constraints or read-only "
                              "attributes.\r\rHint: Try to use [Actions-Save As] to save the file in a different folder")
                   .arg(answer)
                   .arg(error),
               MsgDlgType::Error, mbOK);
    // The edit stays, so nothing is lost; whatever asked to save waits.
    return false;
}

void TfrmViewer::showSavedInfo(const QString& path) {
    // The screen holds what was saved: the info line tells of that file, not of the one loaded.
    TImagingFileInfo info;
    QString error;
    if (!TImagingImage::GetFileInfo(path, &info, 0, &error)) return;
    lbSlogan->setInfo(kv::shell::DisplayTextOfPath(QFileInfo(path).fileName()),
                      InfoLineDetails(info.Width, info.Height, info.BitsPerPixel, OrvantaRoutines::FileSizeOf(path)));
}

void TfrmViewer::sbUndoClick() {
    setModified(false);
    display(m_session.Pictures.value(m_session.CurrentIndex, m_session.CurrentFile));
}

void TfrmViewer::CopyImage1Click() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto data = std::make_unique<QMimeData>();
    data->setImageData(m_editor.isLoaded() ? m_editor.picture() : shownPicture());
    if (!m_session.CurrentFile.isEmpty()) {
        const QString file = QFileInfo(m_session.CurrentFile).absoluteFilePath();
        data->setData(QString::fromLatin1(shellverbs::kUriListFormat), QUrl::fromLocalFile(file).toEncoded() + "\r\n");
        data->setData(QString::fromLatin1(kDropFilesFormat), DropFilesBlock(file));
    }
    QGuiApplication::clipboard()->setMimeData(data.release());
    QApplication::restoreOverrideCursor();
}

void TfrmViewer::SaveImagetoMnuClick() {
    QString folder = m_dialogs->browseFolder(this, QStringLiteral("Copy file to:"));
    if (folder.isEmpty() || m_session.CurrentFile.isEmpty()) return;
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    QApplication::setOverrideCursor(Qt::WaitCursor);
    shellverbs::FileTransfer transfer(shellverbs::TransferMode::Copy, folder.chopped(1).isEmpty() ? QStringLiteral("/") : folder.chopped(1));
    transfer.setRenameOnCollision(true);
    const shellverbs::TransferReport report = transfer.run({m_session.CurrentFile});
    QApplication::restoreOverrideCursor();
    if (!report.ok())
        MessageDlg(this, QStringLiteral("Error copying %1 to %2").arg(m_session.CurrentFile, folder), MsgDlgType::Error, mbOK);
}

void TfrmViewer::VisitTavolinsHomepageMnuClick() {
    if (m_homepageOpener) return;
    // Rerozed lives on until the opener answers, for a while after its window has closed too,
    // so that a late failure is still told.
    m_homepageOpener = std::make_unique<QEventLoopLocker>();
    ProgramStartRequest request;
    request.file = QString::fromLatin1(kHomepage);
    request.openDocument = true;
    // An opener still running after a while waits on the browser it started: the site is on its
    // way and the window closes, without waiting for the browser to end.
    m_openerPatience->start(kOpenerPatienceMs);
    ProgramStarter().startAndReport(request, this, [this](int result) {
        m_openerPatience->stop();
        m_openerWaitAfterClose->stop();
        const auto release = qScopeGuard([this] { m_homepageOpener.reset(); });
        if (result <= 32) {
            const bool noProgram = result == SE_ERR_NOASSOC || result == ERROR_NO_ASSOCIATION;
            MessageDlg(isVisible() ? this : nullptr,
                       OpenErrorText(QString::fromLatin1(kHomepage),
                                     noProgram ? QStringLiteral("No program associated.") : QStringLiteral("Unknow error.")),
                       MsgDlgType::Error, mbOK);
        }
        if (isVisible()) close();
    });
}

void TfrmViewer::OpeninViewer1Click() {
    QString program;
    {
        TRegistry registry(KEY_READ);
        registry.SetRootKey(HKEY_LOCAL_MACHINE);
        if (registry.OpenKeyReadOnly(QStringLiteral("\\SOFTWARE\\Kestrova\\Player\\")) && registry.ValueExists(QStringLiteral("Path")))
            program = registry.ReadString(QStringLiteral("Path"));
    }
    ProgramStartRequest request;
    request.file = program;
    request.arguments = QStringList{m_session.CurrentFile};
    const int result = program.isEmpty() ? int(SE_ERR_FNF) : ProgramStarter().start(request);
    if (result > 32) {
        close();
        return;
    }
    QString reason = QStringLiteral("Unknow error.");
    if (result == SE_ERR_FNF || result == SE_ERR_PNF) reason = QStringLiteral("File not found.");
    if (result == ERROR_NO_ASSOCIATION) reason = QStringLiteral("No program associated.");
    MessageDlg(this, OpenErrorText(m_session.CurrentFile, reason), MsgDlgType::Error, mbOK);
}

void TfrmViewer::SendToTavolin1Click() {
    // The capture server is another program of the family; without it the window stays as it is.
    static constexpr CLSID kCaptureServer = MakeGuid("{4E1B6C2A-7D3F-4A59-9C0E-2F6A8B1D3E57}");
    static constexpr IID kCaptureInterface = MakeGuid("{4E1B6C2B-7D3F-4A59-9C0E-2F6A8B1D3E57}");
    CoInitialize(nullptr);
    IUnknown* capture = nullptr;
    const HRESULT hr = CoCreateInstance(kCaptureServer, nullptr, 7, kCaptureInterface, reinterpret_cast<void**>(&capture));
    const QString reason = FAILED(hr) ? TakeErrorDescription() : QString();
    if (capture) capture->Release();
    CoUninitialize();
    if (FAILED(hr)) {
        MessageDlg(this, QStringLiteral("The picture cannot be sent to Tavolin.\rError: %1").arg(reason), MsgDlgType::Error, mbOK);
        return;
    }
    SetStayOnTop(false);
    close();
}

void TfrmViewer::Sendviaemail1Click() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ProgramStartRequest request;
    request.file = ExecutableFolder() + QStringLiteral("/Kvmapi");
    request.arguments = QStringList{m_session.CurrentFile};
    const int result = ProgramStarter().start(request);
    if (result <= 32)
        MessageDlg(this, QStringLiteral("Error opening default mail client.\rError code: %1").arg(result), MsgDlgType::Error, mbOK);
    QApplication::restoreOverrideCursor();
    close();
}

}  // namespace kv::rerozed
