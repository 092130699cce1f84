#pragma once
// Viewer's main window: the folder tree and the tabs beside it, the file list with its title and
// the preview below it, the status bar panels, the menus and the toolbar. It is a container and a
// dispatcher: the explorer controls list and act on files, the options dialog keeps the filters,
// and this window wires them together and forwards the commands. fm_viewer.cpp builds the window;
// the tree's and the list's events are in fm_viewer_file_list.cpp, each feature's commands in
// fm_viewer_<feature>.cpp.
#include <QMainWindow>
#include <functional>
#include <memory>

#include "viewer/print/print_command.h"
#include "viewer/core/busy_switch.h"
#include "viewer/core/flyer_handoff.h"
#include "viewer/core/kind_filters.h"

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QProgressBar;
class QScrollArea;
class QSplitter;
class QTabWidget;
class QToolBar;
class QToolButton;
class QTreeWidget;

namespace kv::explorer {
class TGXExplorerListView;
class TGXExplorerTreeView;
class TGXTreeNode;
}  // namespace kv::explorer

namespace kv::viewer {

class FileDetailsPanel;
class FolderHistoryHook;
class SlideshowTab;
class TfrmScanWizard;
class HistoryTab;
class PreviewPane;
class TfmFolderStructure;

class TfmViewer : public QMainWindow {
    Q_OBJECT
public:
    explicit TfmViewer(QWidget* parent = nullptr);
    ~TfmViewer() override;

    // The window message posted to itself after the first show: load the history.
    static constexpr unsigned kLoadHistoryMessage = 1024 + 1;
    // The web site the help menu visits.
    static constexpr char kWebAddress[] = "https://www.kestrova.example/";
    // The history has been read at start and its newest folder opened (or found gone).
    bool StartFolderRestored() const { return m_startFolderRestored; }

    // Toolbar.
    QToolBar* tbMainMenu;
    QToolButton *btBack, *btForward, *btCorvane, *btOptions, *btPrint, *btRotate, *btSlideshow;
    // Folder pane.
    QFrame* pnFolderPanel;
    QTabWidget* pgTagMenu;
    QWidget *tsFolders, *tsSlideshow, *tsSettings, *tsHistory;
    QFrame* pnTreeCaption;
    QLabel* lbCaption;
    QToolButton* sbScanSubFolders;
    explorer::TGXExplorerTreeView* ExplorerTreeView;
    QFrame* pnSlideshow;
    explorer::TGXExplorerTreeView* SlideshowTreeView;
    QFrame* pnSettings;
    QLabel *lbFileFormats, *lbThumbnailSize, *lbImages, *lbVideos, *lbMusic, *lbOthers;
    QTreeWidget* lvHistory;
    QSplitter* splVertical;
    // File pane.
    QFrame* pnFilePanel;
    QFrame* panFolderTitle;
    QLabel *lFolder, *lCreatingThumbNail;
    QProgressBar* pbScanning;
    QSplitter* sbPreviewSplitter;
    QFrame* pnFiles;
    explorer::TGXExplorerListView* ExplorerListView;
    QLabel* pnPreviewCaption;
    QFrame* pnDetails;
    QScrollArea* sbPreview;
    QLabel* ltPreview;
    // Status bar.
    QFrame* panStatusBar;
    QFrame *panHint, *panCount, *panFileName, *panFileInfo, *panScanFile, *panProgress;
    QLabel *lHint, *lCount, *lFileName, *lFileInfo, *lScanFile;
    QProgressBar* ProgressBar1;

    // Fields the other commands of the window share.
    FlyerHandOff Rivuz;
    bool CancelPreview = false;
    bool FiltersDisabled = false;
    KindFilters Filters;         // the general and the wizard mask lists, and which the list holds
    BusySwitch PreviewEvents;    // off: selection changes start no preview
    bool ShiftDown = false;
    int AnchorIndex = 0;
    int FocusIndex = 0;
    int HistoryTag = 0;          // 1 while the history selects a folder itself
    // How long the flyer command pauses before the call (tests use 0).
    int FlyerPauseMs = 500;

    // The folder history; none until it is built.
    void SetHistory(FolderHistoryHook* history) { m_history = history; }

    QAction* Action(const QString& name) const;
    // The slideshow tab, its workspace and the hand-off to the quick viewer.
    SlideshowTab& Slideshows() const { return *m_slideshowTab; }
    // The history tab, the window's folder history unless SetHistory gave another.
    HistoryTab& HistoryPane() const { return *m_historyTab; }

    // Handlers.
    void FormShow();
    void ExplorerTreeViewChange(explorer::TGXTreeNode* node);
    void ExplorerTreeViewClick();
    // Selects a folder of the history: a path, or the name of a desktop folder without one.
    void SelectHistoryFolder(const QString& path);
    void pgTagMenuChange(int index);
    void ExplorerListViewSelectItem(int row, bool selected);
    void updatePanelInfo();
    void ShowHint(const QString& hint);
    void ExplorerListViewDblClick();
    void ThumbnailsMnuClick(int tag);
    void mmiSelectAllClick();
    // Lays out the selected files as singles or a thumbnail sheet and opens the print preview.
    void PrintSelected(PrintKind kind);
    // The folder the list's caption names, and the title of a sheet printed from the list.
    QString ListedFolder() const;
    void btPrintClick();
    // Opens the rotate dialog on the selected picture.
    void btRotateClick();
    void NewFolderMnuClick();
    void pmiFlyerClick();
    // Opens the conversion wizard on the selected pictures.
    void btSlideshowWizardMnuClick();
    // Runs the scan wizard and lists what it asks for.
    void btCorvaneClick();
    void ConversionWizardMnuClick();
    void mmiHelpContentsClick();
    void mmiHelpVisitOurWebsiteClick();
    void mmiHelpAboutPlayerClick();
    void btOptionsClick(QObject* sender);
    void lbFileFormatsClick(QLabel* label);
    // Loads one set of masks into the list view's filters when it does not hold it (or forced).
    void ApplyKindFilters(FilterSet set, bool forced);
    // The general masks (none while filters are off), without the scan wizard's criteria: what a
    // folder change and a plain subfolder scan list by.
    void UsePlainFilters();

    // Subfolder scan (fm_viewer_folder_scan.cpp). ScanFolderTree walks the folders below root with a window
    // of its own (the scan-starting commands are off meanwhile), then lists them all in the file
    // list, which reports to ScanProgress.
    void sbScanSubFoldersClick();
    // Refresh (F5): the list read again; after a scan, the same scan again, criteria included.
    void mmiRefreshClick();
    void ScanProgress(QString folder);
    void ScanFolderTree(const QString& root);
    void ProcessPendingMessages();
    bool Walking() const { return m_walking; }
    TfmFolderStructure* fmFolderStructure = nullptr;  // the listings' scanning window

    // Hooks of the commands that other parts of the program carry out.
    void OpenPreview(const QString& path);
    void ClearPreview();
    void ShowFileDetails(const QString& path);
    void CopyPreviewImage();
    void PlayFiles(int interval);
    PreviewPane* Preview() const { return m_preview; }
    FileDetailsPanel* FileDetails() const { return m_fileDetails; }

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildMenus();
    void BuildToolbar();
    QWidget* BuildFolderPane();
    QWidget* BuildFilePane();
    QFrame* BuildStatusBar();
    QAction* AddAction(QMenu* menu, const char* name, const QString& caption, const QString& hint,
                       const QKeySequence& shortcut, std::function<void()> handler);
    void FolderChanged();
    // Opens the newest folder of the history when it still exists.
    void RestoreLastFolder();
    void ShowKindLabels(bool fitted);
    void ShowMessage(const QString& text);
    // The message for a failed open of a file or web address; nothing for a success.
    void ReportOpenFailure(int shellResult);
    // Runs a handler and shows what it raised, as the application's error display does.
    void Guarded(const std::function<void()>& handler);
    static void FitPanel(QFrame* panel, QLabel* label);
    void BuildPreview();
    // Sizes the file list and the preview for the room they share, until the user moves the
    // splitter between them.
    void KeepPreviewShare();

    QMenu* m_historyPopup = nullptr;
    QList<QAction*> m_viewStyleActions;
    FolderHistoryHook* m_history = nullptr;
    SlideshowTab* m_slideshowTab = nullptr;
    HistoryTab* m_historyTab = nullptr;
    bool m_historyLoaded = false;
    bool m_startFolderRestored = false;
    bool m_shown = false;
    QString m_helpFile;
    PreviewPane* m_preview = nullptr;          // owned as a child
    bool m_previewSplitChosen = false;         // the user moved the splitter above the preview
    TfrmScanWizard* m_scanWizard = nullptr;    // made at first use, owned as a child
    FileDetailsPanel* m_fileDetails = nullptr;  // owned by pnSettings
    bool m_walking = false;    // a folder walk runs (on this thread, serving events)
    bool m_stopWalk = false;   // "Stop Scanning" was clicked during the walk
    // The scan whose results the list holds (its root and criteria); empty root: a folder's listing.
    QString m_scannedFolder;
    QStringList m_scanCriteria;
};

}  // namespace kv::viewer
