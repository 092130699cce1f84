#pragma once
// The quick viewer's window: one picture at a time in a borderless black window, stepping
// through a list or a folder, with a full-screen slideshow.
#include <QElapsedTimer>
#include <QImage>
#include <QSize>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include "platform/translation/binary_dictionary.h"
#include "rerozed/core/quick_viewer_layout.h"
#include "rerozed/core/quick_viewer_session.h"

class QAction;
class QFrame;
class QLabel;
class QMenu;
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
    // One tick of the slideshow timer: the next picture.
    void SlideshowTimer() { PreviousThumbnailMnuClick(kNextTag); }

    QuickViewerSession& session() { return m_session; }
    const QuickViewerLayout& currentLayout() const { return m_layout; }
    // The picture as decoded for the screen.
    const QImage& shownPicture() const;
    // Tests lay the window out for a screen of their choice.
    void setScreenSizeForTesting(QSize size) { m_screenOverride = size; }
    QSize screenSize() const;
    // Where the language dictionary is looked for.
    void setDictionaryPath(const QString& path) { m_dictionaryPath = path; }

    int PictureWidth = 0;
    int PictureHeight = 0;

    QFrame* pnBanner = nullptr;
    QLabel* imBanner = nullptr;
    QLabel* lbSlogan = nullptr;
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
    QTimer* Slideshow = nullptr;
    QTimer* Timer = nullptr;
    TfmSlideshow* fmSlideshow = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildBanner();
    void buildMenu();
    bool handleKey(QKeyEvent* event);
    void placeControls();
    void beginMove();
    void setScanningText(const QString& name);
    void toggleFitToScreen();
    void toggleFullScreen();

    QuickViewerSession m_session;
    QuickViewerLayout m_layout;
    QSize m_screenOverride;
    BinaryDictionary m_dictionary;
    QString m_dictionaryPath;
    bool m_showingLanguageMessage = false;
    QElapsedTimer m_sinceLanguageMessage;
    bool m_closing = false;
};

}  // namespace kv::rerozed
