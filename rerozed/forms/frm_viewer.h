#pragma once
// The quick viewer's window: one picture at a time in a borderless black window, stepping
// through a list or a folder, with a full-screen slideshow.
#include <QElapsedTimer>
#include <QImage>
#include <QSize>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "platform/translation/binary_dictionary.h"
#include "rerozed/core/edit_dialogs.h"
#include "rerozed/core/picture_editor.h"
#include "rerozed/core/quick_viewer_layout.h"
#include "rerozed/core/quick_viewer_session.h"
#include "rerozed/forms/info_line.h"

class QAction;
class QEventLoopLocker;
class QFrame;
class QLabel;
class QMenu;
class QMouseEvent;
class QToolButton;

namespace kv::rerozed {

class PictureView;
class TfmSlideshow;

class TfrmViewer : public QWidget {
    Q_OBJECT
public:
    static constexpr int kNextTag = 1;
    static constexpr int kPreviousTag = 2;
    static constexpr int kBannerHeight = 57;
    static constexpr int kBannerLogoWidth = 500;
    static constexpr int kBannerLogoHeight = 55;

    explicit TfrmViewer(QWidget* parent = nullptr);
    ~TfrmViewer() override;

    // Reads the command line (arguments without the program) and shows the first picture.
    void start(const QStringList& arguments);
    void display(const QString& path);
    void AdjustLayout(int width, int height);
    void SetStayOnTop(bool on);
    // The language set-up that runs on every activation.
    void FormActivate();
    // Next (tag 1) or previous (tag 2) picture.
    void PreviousThumbnailMnuClick(int tag);
    void SlideshowMnuClick();
    void SetSlideshow(bool on);
    // Editing: adjustments by tag (1-5, 20-27), rotation, saving, undo.
    void BrightnessMnuClick(int tag);
    void RotateMnuClick();
    // Offers to save an edited picture; false when the save failed, so the step that asked waits.
    bool promptForSave(bool ask, bool saveAs);
    void sbSaveClick() { promptForSave(false, false); }
    void SaveAs1Click() { promptForSave(false, true); }
    void sbUndoClick();
    // The picture and its file onto the clipboard.
    void CopyImage1Click();
    void SaveImagetoMnuClick();
    void VisitTavolinsHomepageMnuClick();
    void OpeninViewer1Click();
    void SendToTavolin1Click();
    void Sendviaemail1Click();
    void pmActionPopup();
    void sbTasksClick();
    // Tests answer the edit dialogs.
    void setEditDialogs(std::unique_ptr<EditDialogs> dialogs) { m_dialogs = std::move(dialogs); }
    const PictureEditor& editor() const { return m_editor; }

    // One tick of the slideshow timer: the next picture.
    void SlideshowTimer() { PreviousThumbnailMnuClick(kNextTag); }

    QuickViewerSession& session() { return m_session; }
    const QuickViewerLayout& currentLayout() const { return m_layout; }
    // The picture as decoded for the screen.
    const QImage& shownPicture() const;
    // Tests lay the window out for a screen of their choice.
    void setScreenSizeForTesting(QSize size) { m_screenOverride = size; }
    QSize screenSize() const;
    // Tests wait less for the web site's opener after the window has closed.
    void setOpenerWaitAfterCloseForTesting(int ms) { m_openerWaitAfterClose->setInterval(ms); }
    // Tests see the window's moves instead of the window system.
    void setSystemMoveForTesting(std::function<void()> move) { m_systemMove = std::move(move); }
    // Where the language dictionary is looked for.
    void setDictionaryPath(const QString& path) { m_dictionaryPath = path; }

    int PictureWidth = 0;
    int PictureHeight = 0;

    QFrame* pnBanner = nullptr;
    QLabel* imBanner = nullptr;
    InfoLine* lbSlogan = nullptr;
    QToolButton* sbClose = nullptr;
    QToolButton* sbTasks = nullptr;
    QToolButton* sbSave = nullptr;
    QToolButton* sbUndo = nullptr;
    PictureView* ltPreview = nullptr;
    PictureView* imgAnimatedPreview = nullptr;
    QMenu* pmAction = nullptr;
    QAction* NextThumbnailMnu = nullptr;
    QAction* PreviousThumbnailMnu = nullptr;
    QAction* SlideshowMnu = nullptr;
    QAction* StayOnTopMnu = nullptr;
    QAction* FitToScreenMnu = nullptr;
    QAction* FullscreenMnu = nullptr;
    QAction* CloseMnu = nullptr;
    QMenu* EditMnu = nullptr;
    QAction* ResizeMnu = nullptr;
    QAction* ResampleMnu = nullptr;
    QAction* RotateMnu = nullptr;
    QAction* BrightnessMnu = nullptr;
    QAction* ContrastMnu = nullptr;
    QAction* HueMnu = nullptr;
    QAction* SaturationMnu = nullptr;
    QAction* GrayscaleMnu = nullptr;
    QAction* SharpenMnu = nullptr;
    QAction* BlurMnu = nullptr;
    QAction* EmbossMnu = nullptr;
    QAction* GradientMnu = nullptr;
    QAction* MosaicMnu = nullptr;
    QAction* OilifyMnu = nullptr;
    QAction* SendToTavolin1 = nullptr;
    QAction* OpeninViewer1 = nullptr;
    QAction* Sendviaemail1 = nullptr;
    QAction* CopyImage1 = nullptr;
    QAction* SaveImagetoMnu = nullptr;
    QAction* SaveAs1 = nullptr;
    QAction* VisitTavolinsHomepageMnu = nullptr;
    QTimer* Slideshow = nullptr;
    QTimer* Timer = nullptr;
    TfmSlideshow* fmSlideshow = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildBanner();
    // The logo at the screen's device pixels, so its title is sharp at any scale.
    void drawBannerLogo();
    void buildMenu();
    bool handleKey(QKeyEvent* event);
    // Runs the menu command whose shortcut was pressed, when the menu would offer it now.
    bool triggerMenuShortcut(QKeyEvent* event);
    void placeControls();
    void beginMove();
    bool isPicture(const QWidget* widget) const;
    // Where a press may start a move: the picture, the banner's background and logo, and any
    // bare part of the window.
    bool dragsWindow(const QWidget* widget) const;
    // A left press there that turns into a drag moves the window.
    void followMouseForMove(QObject* watched, QEvent* event);
    // Follows the mouse on the info line: true for the release that ends a click on it.
    bool isSloganClick(const QMouseEvent* mouse);
    // Activates the window again after a box of its own, so the keys come here.
    void takeKeysBack();
    void setScanningText(const QString& name);
    void toggleFitToScreen();
    void toggleFullScreen();
    // Shows the current picture again for a changed layout, keeping an unsaved edit.
    void showAgain();
    // Runs `edit` on the full-size working copy and shows the result; false when the picture
    // could not be decoded for editing.
    bool applyEdit(const std::function<QImage(const QImage&)>& edit);
    void setModified(bool modified);
    void showWorkingCopy();
    // The info line of a file just saved from what the screen shows.
    void showSavedInfo(const QString& path);

    QuickViewerSession m_session;
    QuickViewerLayout m_layout;
    QSize m_screenOverride;
    BinaryDictionary m_dictionary;
    QString m_dictionaryPath;
    bool m_showingLanguageMessage = false;
    QElapsedTimer m_sinceLanguageMessage;
    bool m_closing = false;
    // Held while the web site's opener has not answered: the process waits for it.
    std::unique_ptr<QEventLoopLocker> m_homepageOpener;
    QTimer* m_openerPatience = nullptr;
    QTimer* m_openerWaitAfterClose = nullptr;
    bool m_followsScreen = false;
    // Where a left press that may become a move went down, in screen coordinates.
    std::optional<QPoint> m_movePress;
    std::function<void()> m_systemMove;
    // Where a left press on the info line went down, until it moves past the drag distance.
    std::optional<QPoint> m_sloganPress;
    PictureEditor m_editor;
    std::unique_ptr<EditDialogs> m_dialogs;
};

}  // namespace kv::rerozed
