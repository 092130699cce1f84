#pragma once
// The "Slideshows" tab of the main window and its Play command: the slideshow tree over the
// workspace, its rename, delete, play and wizard buttons with their help line, and the hand-off
// of the listed pictures to the quick viewer.
#include <QObject>
#include <QString>

#include "viewer/core/slideshow_store.h"

class QLabel;
class QPushButton;

namespace kv::explorer {
class TGXTreeNode;
}

namespace kv::viewer {

class TfmViewer;

class SlideshowTab : public QObject {
    Q_OBJECT
public:
    // Builds the tab's panel and binds the slideshow tree to the workspace in programFolder.
    // A workspace that cannot be made is reported; the tab's commands stay disabled then.
    SlideshowTab(TfmViewer& window, const QString& programFolder);

    TSlideshow& Slideshow() { return m_slideshow; }
    bool HasWorkspace() const { return !m_slideshow.Workspace().isEmpty(); }

    QPushButton *btRenameSlideshow, *btDeleteSlideshow, *btPlaySlideshow, *btSlideshowWizard;
    QLabel *lbSlideshowName, *lbMsg;

    // Handlers.
    void PlayFiles(int seconds);
    void btRenameSlideshowClick();
    void btDeleteSlideshowClick();
    void SlideshowTreeViewChange(explorer::TGXTreeNode* node);
    void SlideshowTreeViewClick();
    void btRenameSlideshowMouseMove(QObject* sender);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildPanel();
    // A node below the root "My Slideshows", which is never renamed or deleted.
    explorer::TGXTreeNode* SelectedSlideshow() const;
    void ShowMessage(const QString& text);

    TfmViewer& w;
    TSlideshow m_slideshow;
};

}  // namespace kv::viewer
