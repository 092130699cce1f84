#pragma once
// The preview below the file list: the caption strip with the fit buttons and the hide/show
// buttons, the picture in its scroll box, and the loader that fills it. It drives the main
// window's own widgets; loading runs as a job and only its result touches them.
#include <QImage>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

#include "viewer/preview/preview_layout.h"
#include "viewer/preview/preview_loader.h"

class QAction;
class QButtonGroup;
class QFrame;
class QLabel;
class QMimeData;
class QProgressBar;
class QScrollArea;
class QTimer;
class QToolButton;

namespace kv::shell {
class TGXThreadFileNotifier;
}

namespace kv::viewer {

struct PreviewPaneParts {
    QLabel* caption = nullptr;       // pnPreviewCaption
    QFrame* details = nullptr;       // pnDetails
    QScrollArea* scrollBox = nullptr;
    QLabel* picture = nullptr;       // ltPreview
    QProgressBar* progress = nullptr;
    QAction* paneAction = nullptr;   // "&Preview Pane"
    QAction* actualSizeAction = nullptr;
    QAction* scaleAction = nullptr;
    QAction* shrinkAction = nullptr;
    bool* cancelPreview = nullptr;   // the window's cancel request
    std::function<void()> updatePanelInfo;
    std::function<QString()> selectedPath;
    // Only for the pane's own changes of the file list's height when it hides and shows.
    std::function<void(bool shown)> paneShown;
};

class PreviewPane : public QObject {
    Q_OBJECT
public:
    explicit PreviewPane(const PreviewPaneParts& parts, QObject* parent = nullptr);
    ~PreviewPane() override;

    QToolButton *btNormal, *btScaled, *btShrinked, *btDown, *btUp;
    QLabel* lbPreviewMsg;

    void OpenPreview(const QString& path);
    // Empties the picture and forgets the name, so selecting that file again loads it.
    void ClearPreview();
    // Places the picture for its size under the current fit; (0, 0) means the picture held.
    void LayoutPreview(int width, int height);
    PreviewFit Fit() const;
    void SetFit(PreviewFit fit);
    void PreviewPaneMnuClick();
    // The picture on the clipboard beside what is there already (the file formats of a copy).
    // A preview decoded smaller than the picture goes there first; the full picture is decoded by
    // a job and takes its place when it comes, as long as the copy is still on the clipboard.
    void CopyPreviewImage();
    void Stop();

    bool HasPicture() const { return !m_picture.isNull(); }
    const QImage& Picture() const { return m_picture; }
    QSize PictureSize() const { return {m_fullWidth, m_fullHeight}; }
    const QString& LastStarted() const { return m_lastStarted; }
    const QString& LastError() const { return m_lastError; }
    bool Loading() const { return m_loader.Busy(); }

signals:
    void loaded(const QString& path);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void startLoad(const QString& path);
    // The request for the file at hand with the pane as it is now.
    PreviewRequest RequestFor(const QString& path) const;
    // `logical` pixels of the pane in the device pixels of its screen.
    QSize DevicePixels(QSize logical) const;
    // Decodes the picture again, keeping what is shown until it comes, when the pane now paints
    // it with more pixels than it was decoded with.
    void RedecodeIfTooSmall();
    // The folder of the shown file changed: the preview follows its file.
    void FileChanged();
    void WatchFileOf(const QString& path);
    void loadDone(PreviewResult result);
    void loadProgress(int percent);
    void copyDecoded(PreviewResult result);
    void putOnClipboard(const QImage& picture);

    PreviewPaneParts m_parts;
    QButtonGroup* m_fitGroup;
    PreviewLoader m_loader;
    QString m_lastStarted;
    QString m_lastStamp;  // size and last write of that file when it was started
    QString m_lastError;
    PreviewRequest m_requested;  // what the last load of m_lastStarted asked for
    QTimer* m_redecodeTimer;     // a resize settles before the larger decode starts
    shell::TGXThreadFileNotifier* m_fileWatch;  // the folder of m_lastStarted
    QString m_watchedFolder;
    QImage m_picture;  // as decoded, perhaps smaller than the picture's own size
    int m_fullWidth = 0;
    int m_fullHeight = 0;
    PreviewLoader m_copyLoader;  // the full-size decode for the clipboard
    QString m_clipboardPath;  // the file m_clipboardPicture was decoded from at full size
    QImage m_clipboardPicture;
    const QMimeData* m_putOnClipboard = nullptr;  // what the last copy put there (never read)
};

}  // namespace kv::viewer
