#include "viewer/print/print_command.h"
#include "viewer/forms/fm_viewer.h"

#include <QAbstractItemView>
#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusTipEvent>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "explorer/listview/explorer_list_view.h"
#include "platform/routines/orvanta_routines.h"
#include "explorer/shellmenu/application_hint.h"
#include "explorer/thumbnails/thumbnail_source.h"
#include "explorer/treeview/explorer_tree_view.h"
#include "platform/imaging/imaging_image.h"
#include "platform/desktop/screen_fit.h"
#include "platform/desktop/vertical_scroll_area.h"
#include "platform/desktop/desktop_fonts.h"
#include "platform/desktop/readable_colors.h"
#include "platform/files/user_folders.h"
#include "platform/shell/shell_error.h"
#include "platform/win/message_dialog.h"
#include "platform/win/program_folder.h"
#include "platform/win/program_start.h"
#include "platform/winwidgets/widget_handles.h"
#include "viewer/core/folder_history_hook.h"
#include "viewer/core/viewer_error.h"
#include "viewer/core/viewer_texts.h"
#include "viewer/forms/file_details_panel.h"
#include "viewer/forms/fm_folder_structure.h"
#include "viewer/forms/history_tab.h"
#include "viewer/forms/frm_preferences.h"
#include "viewer/forms/preview_pane.h"
#include "viewer/forms/slideshow_tab.h"
#include "viewer/forms/thumb_keys.h"
#include "platform/shell/native_path.h"
#include "viewer/widgets/elided_label.h"
#include "viewer/widgets/focus_ring.h"
#include "viewer/widgets/link_label.h"
#include "viewer/widgets/named.h"
#include "viewer/widgets/status_panel.h"

namespace kv::viewer {

using namespace kv::explorer;

namespace {

// The active caption's colours as the desktop pairs them.
const char kFolderCaptionStyle[] = "background-color: palette(highlight); color: palette(highlighted-text);";

QIcon ThemeIcon(const char* name, QStyle::StandardPixmap fallback) {
    const QIcon icon = QIcon::fromTheme(QString::fromLatin1(name));
    if (icon.isNull()) return QApplication::style()->standardIcon(fallback);
    // Themes often have 24 and 48 pixels only: the 48 shrunk, so every button shows 32.
    return QIcon(icon.pixmap(QSize(48, 48)).scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// Back, Forward and Play are drawn here: the icon theme draws them pale, like disabled buttons.
enum class DrawnIconKind { Back, Forward, Play };
QIcon DrawnIcon(DrawnIconKind kind) {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    if (kind == DrawnIconKind::Play) {
        painter.setBrush(QColor(40, 110, 40));
        painter.setPen(QPen(QColor(20, 70, 20), 1));
        painter.drawPolygon(QPolygonF({QPointF(9, 5), QPointF(27, 16), QPointF(9, 27)}));
        return QIcon(pixmap);
    }
    painter.setBrush(QColor(56, 150, 56));
    painter.setPen(QPen(QColor(30, 100, 30), 1.5));
    painter.drawEllipse(QRectF(2, 2, 28, 28));
    painter.setPen(QPen(Qt::white, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const qreal direction = kind == DrawnIconKind::Back ? -1 : 1;
    painter.drawLine(QPointF(16 - 8 * direction, 16), QPointF(16 + 8 * direction, 16));
    painter.drawLine(QPointF(16 + 8 * direction, 16), QPointF(16 + 1 * direction, 9));
    painter.drawLine(QPointF(16 + 8 * direction, 16), QPointF(16 + 1 * direction, 23));
    return QIcon(pixmap);
}

// A strip's designed height, or more when the desktop's font needs it.
int StripHeight(int designed, const QFont& font, int padding) {
    return std::max(designed, QFontMetrics(font).height() + padding);
}

QFrame* MakePanel(QWidget* parent, const char* name) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(name));
    return panel;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text = {}) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

}  // namespace

TfmViewer::TfmViewer(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("TfmViewer"));
    setWindowTitle(QStringLiteral("Tavolin Corvane"));
    // Its designed size, or what the screen holds.
    resize(QSize(899, 594).boundedTo(kv::RoomForWindow(this)));

    BuildToolbar();
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    splVertical = new QSplitter(Qt::Horizontal, central);
    splVertical->setObjectName(QStringLiteral("splVertical"));
    splVertical->setHandleWidth(7);
    splVertical->setChildrenCollapsible(false);
    splVertical->addWidget(BuildFolderPane());
    splVertical->addWidget(BuildFilePane());
    splVertical->setStretchFactor(1, 1);
    layout->addWidget(splVertical, 1);
    layout->addWidget(BuildStatusBar());
    setCentralWidget(central);
    BuildMenus();
    m_slideshowTab = new SlideshowTab(*this, files::UserDataFolder());
    connect(m_slideshowTab->btSlideshowWizard, &QPushButton::clicked, this, [this] { btSlideshowWizardMnuClick(); });
    m_historyTab = new HistoryTab(*this);
    m_history = m_historyTab;
    BuildPreview();

    // What FormCreate sets up beyond the controls.
    connect(&shellmenu::ApplicationHint::instance(), &shellmenu::ApplicationHint::hintChanged, this,
            &TfmViewer::ShowHint);
    ExplorerListView->OnCopyImg = [this](QObject*) { CopyPreviewImage(); };
    ExplorerListView->OnSelectItem = [this](int row, bool selected) { ExplorerListViewSelectItem(row, selected); };
    ExplorerListView->OnDblClick = [this] { ExplorerListViewDblClick(); };
    new ThumbKeys(*this);
    connect(ExplorerListView, &TGXExplorerListView::totalSizeChange, this, &TfmViewer::updatePanelInfo);
    connect(ExplorerTreeView, &TGXExplorerTreeView::OnChange, this, &TfmViewer::ExplorerTreeViewChange);
    connect(ExplorerTreeView, &TGXExplorerTreeView::OnClick, this, &TfmViewer::ExplorerTreeViewClick);
    fmFolderStructure = new TfmFolderStructure(this);
    ExplorerListView->OnIterationProgress = [this](QString folder) { ScanProgress(std::move(folder)); };
    connect(sbScanSubFolders, &QToolButton::clicked, this, [this] { Guarded([this] { sbScanSubFoldersClick(); }); });
    pgTagMenuChange(0);
    // 240 pixels, or what the caption strip needs with a larger font.
    const int captionStrip = pnTreeCaption->layout()->minimumSize().width() + pgTagMenu->tabBar()->sizeHint().width() + 8;
    const int folderPane = std::max(240, captionStrip);
    splVertical->setSizes({folderPane, 899 - folderPane});

    ExplorerListView->setFocus();
}

TfmViewer::~TfmViewer() {
    // The list's listing reports to this window: it ends before the window does.
    ExplorerListView->OnIterationProgress = nullptr;
    ExplorerListView->StopIteration(true);
    // FormDestroy: nothing loads into the preview any more once the window goes; the flyer
    // builder's object is released before the COM runtime may be shut down.
    CancelPreview = true;
    m_preview->Stop();
    Rivuz.Release();
    Filters.Clear();
}

QAction* TfmViewer::Action(const QString& name) const { return findChild<QAction*>(name); }

void TfmViewer::BuildToolbar() {
    tbMainMenu = new QToolBar(QStringLiteral("Main"), this);
    tbMainMenu->setObjectName(QStringLiteral("tbMainMenu"));
    tbMainMenu->setMovable(false);
    tbMainMenu->setFloatable(false);
    tbMainMenu->setIconSize(QSize(32, 32));
    // Buttons of 53 x 52 with a 32-pixel icon, grown for a larger font's captions.
    const QFontMetrics captions(font());
    const int buttonHeight = std::max(52, 32 + captions.height() + 10);
    // The bar's own margins above and below the buttons.
    const int margin = style()->pixelMetric(QStyle::PM_ToolBarItemMargin, nullptr, tbMainMenu) +
                       style()->pixelMetric(QStyle::PM_ToolBarFrameWidth, nullptr, tbMainMenu);
    tbMainMenu->setFixedHeight(buttonHeight + std::max(2, 2 * margin));
    tbMainMenu->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    addToolBar(Qt::TopToolBarArea, tbMainMenu);
    auto button = [this, &captions, buttonHeight](const char* name, const QString& caption, const QString& hint, const QIcon& icon,
                         std::function<void()> handler) {
        auto* action = new QAction(icon, caption, this);
        // The button shows the caption as given, so "&Play" keeps its Alt+P.
        action->setIconText(caption);
        action->setObjectName(QStringLiteral("ac") + QString::fromLatin1(name));
        action->setStatusTip(hint);
        action->setToolTip(ShortHint(hint));
        connect(action, &QAction::triggered, this, [this, handler] { Guarded(handler); });
        tbMainMenu->addAction(action);
        auto* tool = qobject_cast<QToolButton*>(tbMainMenu->widgetForAction(action));
        tool->setObjectName(QString::fromLatin1(name));
        tool->setFixedSize(std::max(53, captions.horizontalAdvance(QString(caption).remove(QLatin1Char('&'))) + 12),
                           buttonHeight);
        return tool;
    };
    btBack = button("btBack", QStringLiteral("Back"), QStringLiteral("Open the last visited folder"),
                    DrawnIcon(DrawnIconKind::Back), [] {});
    btBack->setProperty("Tag", 1);
    btForward = button("btForward", QStringLiteral("Forward"), QStringLiteral("Open the next visited folder"),
                       DrawnIcon(DrawnIconKind::Forward), [] {});
    btForward->setProperty("Tag", 2);
    btCorvane = button("btCorvane", QStringLiteral("Wizards"), QStringLiteral("Find the files you need!"),
                       ThemeIcon("system-search", QStyle::SP_FileDialogContentsView), [this] { btCorvaneClick(); });
    btOptions = button("btOptions", QStringLiteral("Options"), QStringLiteral("Control wich filetypes to view and more"),
                       ThemeIcon("preferences-system", QStyle::SP_FileDialogDetailedView),
                       [this] { btOptionsClick(btOptions); });
    btPrint = button("btPrint", QStringLiteral("Print"), QStringLiteral("Print images"),
                     ThemeIcon("document-print", QStyle::SP_DialogSaveButton), [this] { btPrintClick(); });
    tbMainMenu->addSeparator();
    btRotate = button("btRotate", QStringLiteral("Rotate"), QStringLiteral("Rotate the image"),
                      ThemeIcon("object-rotate-right", QStyle::SP_BrowserReload), [this] { btRotateClick(); });
    tbMainMenu->addSeparator();
    btSlideshow = button("btSlideshow", QStringLiteral("&Play"), QStringLiteral("Play selected files in a sequence"),
                         DrawnIcon(DrawnIconKind::Play), [this] { PlayFiles(2); });
    // The drop-down menus of Back, Wizards and Print are filled by BuildMenus.
    for (QToolButton* tool : {btBack, btCorvane, btPrint}) tool->setPopupMode(QToolButton::MenuButtonPopup);
    for (QToolButton* tool : {btBack, btCorvane, btPrint}) tool->setFixedSize(tool->width() + 12, buttonHeight);
}

QWidget* TfmViewer::BuildFolderPane() {
    pnFolderPanel = MakePanel(this, "pnFolderPanel");
    pnFolderPanel->setMinimumWidth(25);
    auto* layout = new QVBoxLayout(pnFolderPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    pgTagMenu = new QTabWidget(pnFolderPanel);
    pgTagMenu->setObjectName(QStringLiteral("pgTagMenu"));
    pgTagMenu->setTabPosition(QTabWidget::West);
    pgTagMenu->tabBar()->setCursor(Qt::PointingHandCursor);
    layout->addWidget(pgTagMenu);

    auto page = [this](const char* name, const QString& caption, const QIcon& icon) {
        auto* widget = new QWidget;
        widget->setObjectName(QString::fromLatin1(name));
        auto* pageLayout = new QVBoxLayout(widget);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        pageLayout->setSpacing(0);
        pgTagMenu->addTab(widget, icon, caption);
        return widget;
    };
    tsFolders = page("tsFolders", QStringLiteral("Folders"), ThemeIcon("folder", QStyle::SP_DirIcon));
    tsSlideshow = page("tsSlideshow", QStringLiteral("Slideshows"), ThemeIcon("media-playback-start", QStyle::SP_MediaPlay));
    tsSettings = page("tsSettings", QStringLiteral("Info"), ThemeIcon("dialog-information", QStyle::SP_MessageBoxInformation));
    tsHistory = page("tsHistory", QStringLiteral("History"), ThemeIcon("document-open-recent", QStyle::SP_FileDialogBack));

    // The caption strip moves onto whichever page is active.
    pnTreeCaption = MakePanel(tsFolders, "pnTreeCaption");
    pnTreeCaption->setFrameStyle(QFrame::Panel | QFrame::Raised);
    pnTreeCaption->setFixedHeight(StripHeight(24, pnTreeCaption->font(), 8));
    auto* captionLayout = new QHBoxLayout(pnTreeCaption);
    captionLayout->setContentsMargins(4, 0, 2, 0);
    lbCaption = MakeLabel(pnTreeCaption, "lbCaption");
    lbCaption->setStyleSheet(QStringLiteral("font-weight: bold; text-decoration: underline;"));
    sbScanSubFolders = new QToolButton(pnTreeCaption);
    sbScanSubFolders->setObjectName(QStringLiteral("sbScanSubFolders"));
    sbScanSubFolders->setText(QStringLiteral("Scan subfolders"));
    sbScanSubFolders->setAutoRaise(true);
    captionLayout->addWidget(lbCaption, 1);
    captionLayout->addWidget(sbScanSubFolders);

    ExplorerTreeView = new TGXExplorerTreeView(tsFolders);
    ExplorerTreeView->setObjectName(QStringLiteral("ExplorerTreeView"));
    ExplorerTreeView->setProperty("Tag", 1);
    ExplorerTreeView->SetFolderTypes(ftFolders | ftIncludeSystem);
    ExplorerTreeView->SetAutoRefresh(true);
    ExplorerTreeView->SetInfoTips(true);
    ExplorerTreeView->SetOptions(tvoContextMenu | tvoAllowRename | tvoAllowDelete | tvoAllowCopy | tvoAllowCut |
                                 tvoAllowPaste | tvoDragDrop);
    tsFolders->layout()->addWidget(ExplorerTreeView);

    pnSlideshow = MakePanel(tsSlideshow, "pnSlideshow");
    SlideshowTreeView = new TGXExplorerTreeView(tsSlideshow);
    SlideshowTreeView->setObjectName(QStringLiteral("SlideshowTreeView"));
    tsSlideshow->layout()->addWidget(pnSlideshow);
    tsSlideshow->layout()->addWidget(SlideshowTreeView);

    // The Info page scrolls up and down on a low screen or with a large font.
    auto* infoScroll = new kv::VerticalScrollArea(tsSettings);
    infoScroll->setObjectName(QStringLiteral("sbSettings"));
    pnSettings = MakePanel(tsSettings, "pnSettings");
    PairTextWithBackground(pnSettings, Qt::white);
    auto* info = new QGridLayout(pnSettings);
    auto link = [this](const char* name, const QString& text, int tag) {
        auto* label = Named(new LinkLabel(text, pnSettings), name);
        label->setStyleSheet(QStringLiteral("color: blue;"));
        label->setProperty("Tag", tag);
        connect(label, &LinkLabel::activated, this, [this, label] { Guarded([this, label] { lbFileFormatsClick(label); }); });
        return label;
    };
    lbFileFormats = link("lbFileFormats", QStringLiteral("Selected Filetypes:"), 1);
    lbImages = MakeLabel(pnSettings, "lbImages");
    lbVideos = MakeLabel(pnSettings, "lbVideos");
    lbMusic = MakeLabel(pnSettings, "lbMusic");
    lbOthers = MakeLabel(pnSettings, "lbOthers");
    lbThumbnailSize = link("lbThumbnailSize", QStringLiteral("Thumbnail Size:"), 0);
    info->addWidget(lbFileFormats, 0, 0, 1, 2);
    const std::pair<QString, QLabel*> kinds[] = {{QStringLiteral("Images:"), lbImages},
                                                 {QStringLiteral("Videos:"), lbVideos},
                                                 {QStringLiteral("Music:"), lbMusic},
                                                 {QStringLiteral("Other:"), lbOthers}};
    int row = 1;
    for (const auto& [caption, value] : kinds) {
        info->addWidget(new QLabel(caption, pnSettings), row, 0, Qt::AlignTop);
        info->addWidget(value, row++, 1);
    }
    info->addWidget(lbThumbnailSize, row++, 0, 1, 2);
    info->setColumnStretch(1, 1);
    info->setRowStretch(row, 1);
    infoScroll->setWidget(pnSettings);
    tsSettings->layout()->addWidget(infoScroll);

    lvHistory = new QTreeWidget(tsHistory);
    lvHistory->setObjectName(QStringLiteral("lvHistory"));
    lvHistory->setRootIsDecorated(false);
    lvHistory->setHeaderLabels({QStringLiteral("Folder"), QStringLiteral("Location")});
    lvHistory->header()->resizeSection(0, 90);
    lvHistory->header()->resizeSection(1, 250);
    lvHistory->setContextMenuPolicy(Qt::CustomContextMenu);
    tsHistory->layout()->addWidget(lvHistory);

    connect(pgTagMenu, &QTabWidget::currentChanged, this, [this](int index) { Guarded([this, index] { pgTagMenuChange(index); }); });
    return pnFolderPanel;
}

QWidget* TfmViewer::BuildFilePane() {
    pnFilePanel = MakePanel(this, "pnFilePanel");
    auto* layout = new QVBoxLayout(pnFilePanel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    panFolderTitle = MakePanel(pnFilePanel, "panFolderTitle");
    panFolderTitle->setStyleSheet(QString::fromLatin1(kFolderCaptionStyle));
    auto* title = new QHBoxLayout(panFolderTitle);
    title->setContentsMargins(6, 0, 6, 0);
    lFolder = Named(new ElidedLabel(panFolderTitle), "lFolder");
    lFolder->setText(QStringLiteral("Select folder to view contents"));
    QFont folderFont = ScaledFont(lFolder->font(), 1.25);  // a step above the window's text
    folderFont.setBold(true);
    lFolder->setFont(folderFont);
    panFolderTitle->setFixedHeight(StripHeight(29, folderFont, 10));
    lCreatingThumbNail = MakeLabel(panFolderTitle, "lCreatingThumbNail", QStringLiteral("Scanning..."));
    lCreatingThumbNail->hide();
    pbScanning = new QProgressBar(panFolderTitle);
    pbScanning->setObjectName(QStringLiteral("pbScanning"));
    pbScanning->setMaximumWidth(150);
    pbScanning->hide();
    title->addWidget(lFolder, 1);
    title->addWidget(lCreatingThumbNail);
    title->addWidget(pbScanning);
    layout->addWidget(panFolderTitle);

    sbPreviewSplitter = new QSplitter(Qt::Vertical, pnFilePanel);
    sbPreviewSplitter->setObjectName(QStringLiteral("sbPreviewSplitter"));
    sbPreviewSplitter->setHandleWidth(7);
    sbPreviewSplitter->setChildrenCollapsible(false);
    pnFiles = MakePanel(sbPreviewSplitter, "pnFiles");
    auto* files = new QVBoxLayout(pnFiles);
    files->setContentsMargins(0, 0, 0, 0);
    ExplorerListView = new TGXExplorerListView(pnFiles);
    ExplorerListView->setObjectName(QStringLiteral("ExplorerListView"));
    ExplorerListView->SetThumbnailSource(std::make_shared<TGXThumbnailSource>());
    ExplorerListView->SetAlwaysShowExtension(true);
    ExplorerListView->SetAutoRefreshType(rtAggressive);
    ExplorerListView->SetColumnDragDrop(true);
    ExplorerListView->SetFastScroll(false);
    ExplorerListView->SetFolderTypes(ftFolders | ftNonFolders);
    ExplorerListView->SetInfoTips(true);
    ExplorerListView->SetSortByExtension(false);
    ExplorerListView->SetThumbSize(60, 80, 40, 40);
    ExplorerListView->SetViewStyleEx(gvsThumb);
    ExplorerListView->SetOptions({});  // set at first show
    files->addWidget(ExplorerListView);
    sbPreviewSplitter->addWidget(pnFiles);

    auto* preview = MakePanel(sbPreviewSplitter, "pnPreview");
    auto* previewLayout = new QVBoxLayout(preview);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    previewLayout->setSpacing(0);
    pnPreviewCaption = MakeLabel(preview, "pnPreviewCaption", QStringLiteral("Preview Pane"));
    pnPreviewCaption->setFixedHeight(StripHeight(26, pnPreviewCaption->font(), 10));
    pnPreviewCaption->setFrameStyle(QFrame::Panel | QFrame::Raised);
    pnPreviewCaption->setIndent(6);
    pnDetails = MakePanel(preview, "pnDetails");
    auto* details = new QVBoxLayout(pnDetails);
    details->setContentsMargins(0, 0, 0, 0);
    sbPreview = new QScrollArea(pnDetails);
    sbPreview->setObjectName(QStringLiteral("sbPreview"));
    sbPreview->setBackgroundRole(QPalette::Mid);
    sbPreview->setAlignment(Qt::AlignCenter);
    // The preview takes the focus (its arrow keys scroll a picture at actual size), and a
    // scroll area draws none: a ring shows it.
    new FocusRing(sbPreview);
    ltPreview = MakeLabel(sbPreview, "ltPreview");
    ltPreview->setAlignment(Qt::AlignCenter);
    sbPreview->setWidget(ltPreview);
    sbPreview->setWidgetResizable(true);
    details->addWidget(sbPreview);
    previewLayout->addWidget(pnPreviewCaption);
    previewLayout->addWidget(pnDetails, 1);
    sbPreviewSplitter->addWidget(preview);
    sbPreviewSplitter->setStretchFactor(0, 0);
    sbPreviewSplitter->setStretchFactor(1, 1);
    sbPreviewSplitter->setSizes({300, 200});
    layout->addWidget(sbPreviewSplitter, 1);
    return pnFilePanel;
}

QFrame* TfmViewer::BuildStatusBar() {
    panStatusBar = MakePanel(this, "panStatusBar");
    panStatusBar->setFixedHeight(StripHeight(22, panStatusBar->font(), 6));
    auto* layout = new QHBoxLayout(panStatusBar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto panel = [this, layout](const char* panelName, const char* labelName, QLabel** label, bool bevel) {
        auto* frame = Named(new StatusPanel(panStatusBar), panelName);
        if (bevel) frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        auto* inner = new QHBoxLayout(frame);
        inner->setContentsMargins(4, 0, 4, 0);
        *label = Named(new ElidedLabel(frame), labelName);
        inner->addWidget(*label);
        layout->addWidget(frame);
        return frame;
    };
    panHint = panel("panHint", "lHint", &lHint, false);
    SetReadableTextColor(lHint, QColor(0x00, 0x00, 0x80));  // navy
    panCount = panel("panCount", "lCount", &lCount, true);
    static_cast<StatusPanel*>(panCount)->setKeepWhole(200);
    lCount->setText(QStringLiteral("0"));
    panFileName = panel("panFileName", "lFileName", &lFileName, true);
    panFileInfo = panel("panFileInfo", "lFileInfo", &lFileInfo, true);
    static_cast<StatusPanel*>(panFileInfo)->setKeepWhole(300);
    panScanFile = panel("panScanFile", "lScanFile", &lScanFile, true);
    panScanFile->hide();
    panProgress = MakePanel(panStatusBar, "panProgress");
    auto* progress = new QHBoxLayout(panProgress);
    progress->setContentsMargins(2, 2, 2, 2);
    ProgressBar1 = new QProgressBar(panProgress);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    progress->addWidget(ProgressBar1);
    layout->addWidget(panProgress, 1);
    for (auto [frame, label] : {std::pair{panHint, lHint}, {panCount, lCount}, {panFileName, lFileName},
                                {panFileInfo, lFileInfo}})
        FitPanel(frame, label);
    return panStatusBar;
}

QAction* TfmViewer::AddAction(QMenu* menu, const char* name, const QString& caption, const QString& hint,
                              const QKeySequence& shortcut, std::function<void()> handler) {
    auto* action = new QAction(caption, this);
    action->setObjectName(QString::fromLatin1(name));
    action->setStatusTip(hint);
    if (!shortcut.isEmpty()) action->setShortcut(shortcut);
    if (handler) connect(action, &QAction::triggered, this, [this, handler] { Guarded(handler); });
    menu->addAction(action);
    return action;
}

void TfmViewer::BuildMenus() {
    auto top = [this](const char* name, const QString& caption, const QString& hint) {
        QMenu* menu = menuBar()->addMenu(caption);
        menu->setObjectName(QString::fromLatin1(name));
        menu->menuAction()->setStatusTip(hint);
        menu->setToolTipsVisible(false);
        return menu;
    };
    const auto none = QKeySequence();
    TGXExplorerListView* list = ExplorerListView;

    QMenu* file = top("mmiFile", QStringLiteral("&File"), QStringLiteral("File functions"));
    AddAction(file, "NewFolderMnu", QStringLiteral("&New Folder"), QStringLiteral("Create new folder"), none,
              [this] { NewFolderMnuClick(); })
        ->setVisible(false);
    QMenu* print = file->addMenu(QStringLiteral("&Print"));
    print->setObjectName(QStringLiteral("mmiFilePrint"));
    AddAction(print, "mmiFileSingles", QStringLiteral("&Singles..."), QStringLiteral("One Image|Print one image pr. page"),
              QKeySequence(QStringLiteral("Ctrl+P")), [this] { PrintSelected(PrintKind::Singles); });
    AddAction(print, "mmiFilePrintThumbnails", QStringLiteral("&Thumbnails..."),
              QStringLiteral("Many images|Print many small images"), QKeySequence(QStringLiteral("Ctrl+Alt+P")),
              [this] { PrintSelected(PrintKind::Thumbnails); });
    AddAction(file, "mmiPrintSetup", QStringLiteral("Print &Setup"), QStringLiteral("Configure printer settings"), none,
              [] {})
        ->setVisible(false);
    file->addSeparator();
    AddAction(file, "DeleteMnu", QStringLiteral("&Delete"), QString(), QKeySequence(Qt::Key_Delete), [list] {
        if (!list->SelectedRows().isEmpty()) list->DeleteSelected();
    });
    AddAction(file, "mnuRename", QStringLiteral("&Rename"), QStringLiteral("Rename the selected file"),
              QKeySequence(Qt::Key_F2), [list] {
                  if (!list->SelectedRows().isEmpty()) list->BeginRenameSelected();
              });
    file->addSeparator();
    AddAction(file, "mmiToolsOptions", QStringLiteral("&Options..."), QStringLiteral("Configure settings"),
              QKeySequence(QStringLiteral("Ctrl+N")), [this] { btOptionsClick(Action(QStringLiteral("mmiToolsOptions"))); });
    file->addSeparator();
    AddAction(file, "mmiFileClose", QStringLiteral("E&xit"), QStringLiteral("Close the Corvane"), none, [this] { close(); });

    QMenu* edit = top("mmiEdit", QStringLiteral("&Edit"), QStringLiteral("Edit functions"));
    AddAction(edit, "CutMnu", QStringLiteral("Cu&t"), QStringLiteral("Cut the selected file(s)"),
              QKeySequence(QStringLiteral("Ctrl+X")), [list] { list->CutSelected(); });
    AddAction(edit, "mmiEditCopy", QStringLiteral("&Copy "), QStringLiteral("Copy the selected file(s)"),
              QKeySequence(QStringLiteral("Ctrl+C")), [list] { list->CopySelected(); });
    AddAction(edit, "PasteMnu", QStringLiteral("&Paste"), QStringLiteral("Paste file(s) from the clipboard"),
              QKeySequence(QStringLiteral("Ctrl+V")), [list] { list->PasteIntoFolder(); });
    edit->addSeparator();
    AddAction(edit, "mmiEditRotate", QStringLiteral("&Rotate"), QStringLiteral("Rotate the selected image"),
              QKeySequence(QStringLiteral("Ctrl+R")), [this] { btRotateClick(); });
    edit->addSeparator();
    AddAction(edit, "mmiSelectAll", QStringLiteral("Select &All"), QStringLiteral("Select all files"),
              QKeySequence(QStringLiteral("Ctrl+A")), [this] { mmiSelectAllClick(); });

    QMenu* view = top("mmiView", QStringLiteral("&View"), QStringLiteral("Change the view of files"));
    auto* styles = new QActionGroup(this);
    const struct {
        const char* name;
        const char* caption;
        const char* hint;
    } styleItems[] = {{"LargeIconsMnu", "Lar&ge Icons", "View files as large icons"},
                      {"SmallIconsMnu", "S&mall Icons", "View files as small icons"},
                      {"ListMnu", "&List", "View files as list"},
                      {"DetailsMnu", "&Details", "View files with detailed information"},
                      {"ThumbnailsMnu", "&Thumbnails", "View files as thumbnails"}};
    int tag = 1;
    for (const auto& item : styleItems) {
        const int itemTag = tag++;
        QAction* action = AddAction(view, item.name, QString::fromLatin1(item.caption), QString::fromLatin1(item.hint),
                                    none, [this, itemTag] { ThumbnailsMnuClick(itemTag); });
        action->setCheckable(true);
        action->setProperty("Tag", itemTag);
        styles->addAction(action);
        m_viewStyleActions.append(action);
    }
    view->addSeparator();
    QAction* treePane = AddAction(view, "TreeviewPaneMnu", QStringLiteral("Treeview Pane"), QString(),
                                  QKeySequence(Qt::Key_F11), {});
    treePane->setCheckable(true);
    treePane->setChecked(true);
    treePane->setVisible(false);
    treePane->setEnabled(false);
    QAction* previewPane = AddAction(view, "PreviewPaneMnu", QStringLiteral("&Preview Pane"),
                                     QStringLiteral("Show/Hide the preview pane"), QKeySequence(Qt::Key_F12), {});
    previewPane->setCheckable(true);
    previewPane->setChecked(true);
    view->addSeparator();
    // The fit modes are a radio family of their own, so a view style keeps its check mark.
    auto* fits = new QActionGroup(this);
    const struct {
        const char* name;
        const char* caption;
        const char* hint;
    } fitItems[] = {{"mmiViewActualSize", "&Actual Size Fit", "Display preview in it's actual size"},
                    {"mmiViewFittoWindow", "S&cale to Fit", "Always make the preview fit into the preview pane"},
                    {"mmiShrinktoFit", "S&hrink to Fit", "Shrink large images to fit into the prevew pane"}};
    for (const auto& item : fitItems) {
        QAction* action = AddAction(view, item.name, QString::fromLatin1(item.caption), QString::fromLatin1(item.hint),
                                    none, {});
        action->setCheckable(true);
        fits->addAction(action);
    }
    Action(QStringLiteral("mmiShrinktoFit"))->setChecked(true);
    view->addSeparator();
    AddAction(view, "mmiRefresh", QStringLiteral("&Refresh"), QStringLiteral("Reload the contents of the folder"),
              QKeySequence(Qt::Key_F5), [this] { Guarded([this] { mmiRefreshClick(); }); });

    QMenu* tools = top("mmiTools", QStringLiteral("&Tools"), QStringLiteral("Corvane tools"));
    AddAction(tools, "mmiScanWizard", QStringLiteral("&Corvane Wizard..."), QStringLiteral("Scan your drives for files"),
              none, [this] { btCorvaneClick(); });
    AddAction(tools, "SlideshowWizardMnu", QStringLiteral("&Slideshow Wizard..."), QStringLiteral("Create slideshows"),
              none, [this] { btSlideshowWizardMnuClick(); });
    AddAction(tools, "FlyerWizard1", QStringLiteral("&Rivuz Wizard..."), QStringLiteral("Create executable slideshow"),
              none, [this] { pmiFlyerClick(); });
    AddAction(tools, "ConversionWizardMnu", QStringLiteral("Conversion Wizard..."), QString(), none,
              [this] { ConversionWizardMnuClick(); });

    QMenu* help = top("mmiHelp", QStringLiteral("&Help"), QStringLiteral("Need help?"));
    AddAction(help, "mmiHelpContents", QStringLiteral("&Help Contents..."), QStringLiteral("Standard help documents"),
              QKeySequence(Qt::Key_F1), [this] { mmiHelpContentsClick(); });
    AddAction(help, "mmiHelpVisitOurWebsite", QStringLiteral("Visit Our &Website..."),
              QStringLiteral("Visit %1").arg(QString::fromLatin1(kWebAddress)), none,
              [this] { mmiHelpVisitOurWebsiteClick(); });
    help->addSeparator();
    AddAction(help, "mmiHelpAboutPlayer", QStringLiteral("&About Tavolin Corvane..."), QStringLiteral("All about Tavolin!"),
              none, [this] { mmiHelpAboutPlayerClick(); });

    // Drop-down menus of the toolbar.
    auto* wizards = new QMenu(this);
    wizards->setObjectName(QStringLiteral("WizardsPopMnu"));
    AddAction(wizards, "CorvaneWizardPopMnu", QStringLiteral("Corvane Wizard..."), QStringLiteral("Scan your drives for files"),
              none, [this] { btCorvaneClick(); });
    AddAction(wizards, "SlideshowWizardPopMnu", QStringLiteral("Slideshow Wizard..."), QString(), none,
              [this] { btSlideshowWizardMnuClick(); });
    AddAction(wizards, "FlyerWizardPopMnu", QStringLiteral("Rivuz Wizard..."), QString(), none,
              [this] { pmiFlyerClick(); });
    AddAction(wizards, "ConversionWizardPopMnu", QStringLiteral("Conversion Wizard..."), QString(), none,
              [this] { ConversionWizardMnuClick(); });
    btCorvane->setMenu(wizards);
    auto* printPopup = new QMenu(this);
    printPopup->setObjectName(QStringLiteral("popmPrint"));
    // The shortcuts belong to the File menu's items; here they are only shown.
    AddAction(printPopup, "smPrintSingles1", QStringLiteral("Singles...\tCtrl+P"), QString(), none,
              [this] { PrintSelected(PrintKind::Singles); });
    AddAction(printPopup, "pmiPrintThumbnails1", QStringLiteral("Thumbnails...\tCtrl+Alt+P"),
              QStringLiteral("Many images|Print many small images"), none, [this] { PrintSelected(PrintKind::Thumbnails); });
    btPrint->setMenu(printPopup);
    // The file commands' keys act on the file list only: Del or Ctrl+X pressed in the folder tree
    // must not delete or cut the files selected in the list.
    for (const char* name : {"DeleteMnu", "mnuRename", "CutMnu", "mmiEditCopy", "PasteMnu", "mmiSelectAll"}) {
        QAction* action = Action(QString::fromLatin1(name));
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        ExplorerListView->addAction(action);
    }
    m_historyPopup = new QMenu(this);
    m_historyPopup->setObjectName(QStringLiteral("HistoryPopMnu"));
    btBack->setMenu(m_historyPopup);
    auto* popHistory = new QMenu(this);
    popHistory->setObjectName(QStringLiteral("popHistory"));
    AddAction(popHistory, "OpenFolder1", QStringLiteral("Open this Folder"), QStringLiteral("Make this folder active"),
              none, {});
    popHistory->addSeparator();
    AddAction(popHistory, "ClearHistory1", QStringLiteral("Clear History Log"),
              QStringLiteral("Clear all files from history"), none, {});
    connect(lvHistory, &QWidget::customContextMenuRequested, popHistory,
            [this, popHistory](const QPoint& at) { popHistory->popup(lvHistory->viewport()->mapToGlobal(at)); });
}

void TfmViewer::Guarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const shell::ShellError& e) {
        ShowMessage(e.message());
    } catch (const ViewerError& e) {
        ShowMessage(e.message());
    } catch (const std::exception& e) {
        ShowMessage(QString::fromUtf8(e.what()));
    }
}

void TfmViewer::ShowMessage(const QString& text) { ShowMessageBox(text, windowTitle(), this); }

void TfmViewer::RestoreLastFolder() {
    if (!m_history) return;
    QString last = m_history->GetLastFolder();
    if (last.size() > 1) last.chop(1);  // the root folder keeps its "/"
    // A folder that is gone leaves the list on the folder it was given at creation.
    if (!last.isEmpty() && kv::shell::IsDirectoryPath(last)) Guarded([this, last] { ExplorerTreeView->SelectPath(last); });
}

void TfmViewer::FitPanel(QFrame* panel, QLabel* label) {
    // As wide as the text while the window has room; a long text elides instead of widening the
    // window past the screen.
    static_cast<StatusPanel*>(panel)->setFitWidth(label->fontMetrics().horizontalAdvance(label->text()) + 15);
}

bool TfmViewer::event(QEvent* event) {
    if (event->type() == WindowMessageEvent::eventType()) {
        auto* message = static_cast<WindowMessageEvent*>(event);
        if (message->msg == kLoadHistoryMessage) {
            m_historyLoaded = m_history && m_history->LoadFromFile(files::UserDataFolder());
            RestoreLastFolder();
            m_startFolderRestored = true;
            return true;
        }
    }
    if (event->type() == QEvent::StatusTip) {
        // Hints of controls and menu items become the application's hint.
        shellmenu::ApplicationHint::instance().setHint(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

void TfmViewer::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (m_shown) return;
    m_shown = true;
    FormShow();
}

void TfmViewer::FormShow() {
    CancelPreview = false;
    m_helpFile = ExecutableFolder() + QStringLiteral("/HELP/CORVANE.HLP");
    ExplorerListView->SetOptions(tvoContextMenu | tvoAllowRename | tvoAllowDelete | tvoAllowCopy | tvoAllowCut |
                                 tvoAllowPaste | tvoDragDrop);
    // The history is loaded whatever happens to the options below.
    struct PostLoadHistory {
        TfmViewer* window;
        ~PostLoadHistory() { PostMessage(HandleOf(window), kLoadHistoryMessage, 0, 0); }
    } postLoadHistory{this};
    Guarded([this] {
        TfrmPreferences preferences(Filters, this);
        preferences.LoadSettings(true);
        ExplorerListView->SetThumbSize(preferences.ThumbWidth(), preferences.ThumbHeight(),
                                       preferences.ThumbSpaceWidth(), preferences.ThumbSpaceHeight());
        FiltersDisabled = preferences.cbDisableFilters->isChecked();
        ExplorerListView->SetFastScroll(preferences.rbDisplayOnDemand->isChecked());
        if (FiltersDisabled) {
            ShowKindLabels(true);
            ExplorerListView->Filters().Clear();
            Filters.FiltersCleared();
        } else {
            ShowKindLabels(true);
            ApplyKindFilters(fsGeneral, true);
        }
    });
    // The folder shown until the first folder change, listed once with the options in force
    // (bound at creation, each option above would list it again).
    if (ExplorerListView->Directory().isEmpty()) Guarded([this] { ExplorerListView->SetDirectory(QDir::homePath()); });
}

void TfmViewer::ShowKindLabels(bool fitted) {
    const std::pair<QLabel*, MediaKind> labels[] = {
        {lbImages, mkImages}, {lbVideos, mkVideos}, {lbMusic, mkSounds}, {lbOthers, mkOthers}};
    for (const auto& [label, kind] : labels) {
        QString text = FiltersDisabled ? QStringLiteral("All Files") : JoinFilterList(Filters.General(kind));
        label->setText(text);
        if (fitted && !FiltersDisabled) {
            OrvantaRoutines::FitLabelText(label, pnSettings->width(), text);
            label->setText(text);
        }
        label->setToolTip(JoinFilterList(Filters.General(kind)));
    }
}

void TfmViewer::ApplyKindFilters(FilterSet set, bool forced) {
    if (const auto masks = Filters.ApplyKindFilters(set, forced)) ExplorerListView->SetFilters(*masks);
}

void TfmViewer::closeEvent(QCloseEvent* event) {
    // A history that was never read is never written back: that would empty History.txt.
    if (m_historyLoaded && m_history) m_history->SaveToFile(files::UserDataFolder());
    QMainWindow::closeEvent(event);
}

void TfmViewer::ReportOpenFailure(int shellResult) {
    const QString failure = OpenFailureMessage(shellResult);
    if (!failure.isEmpty()) ShowMessage(failure);
}

bool TfmViewer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == sbPreviewSplitter && event->type() == QEvent::Resize) KeepPreviewShare();
    return QMainWindow::eventFilter(watched, event);
}

void TfmViewer::PlayFiles(int interval) { m_slideshowTab->PlayFiles(interval); }

}  // namespace kv::viewer
