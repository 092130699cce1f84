// The main window's preview pane and the Info tab's file details.
#include <QAbstractItemView>
#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollArea>
#include <QSplitter>

#include "explorer/listview/explorer_list_view.h"
#include "viewer/forms/file_details_panel.h"
#include "viewer/forms/fm_viewer.h"
#include "viewer/forms/preview_pane.h"
#include "viewer/preview/preview_layout.h"

namespace kv::viewer {

// The preview pane and the Info tab's file details.
void TfmViewer::BuildPreview() {
    PreviewPaneParts parts;
    parts.caption = pnPreviewCaption;
    parts.details = pnDetails;
    parts.scrollBox = sbPreview;
    parts.picture = ltPreview;
    parts.progress = ProgressBar1;
    parts.paneAction = Action(QStringLiteral("PreviewPaneMnu"));
    parts.actualSizeAction = Action(QStringLiteral("mmiViewActualSize"));
    parts.scaleAction = Action(QStringLiteral("mmiViewFittoWindow"));
    parts.shrinkAction = Action(QStringLiteral("mmiShrinktoFit"));
    parts.cancelPreview = &CancelPreview;
    parts.updatePanelInfo = [this] { updatePanelInfo(); };
    parts.selectedPath = [this] { return ExplorerListView->GetSelectedPath(); };
    parts.paneShown = [this](bool shown) {
        QWidget* preview = pnDetails->parentWidget();
        const int total = sbPreviewSplitter->height();
        if (shown) {
            preview->setMaximumHeight(QWIDGETSIZE_MAX);
            sbPreviewSplitter->handle(1)->show();
            const int files = pnFiles->property("Tag").toInt();
            if (files > 0) sbPreviewSplitter->setSizes({files, std::max(0, total - files)});
        } else {
            pnFiles->setProperty("Tag", pnFiles->height());
            preview->setMaximumHeight(pnPreviewCaption->height());
            sbPreviewSplitter->handle(1)->hide();
            sbPreviewSplitter->setSizes({total - pnPreviewCaption->height(), pnPreviewCaption->height()});
        }
    };
    m_preview = new PreviewPane(parts, this);
    connect(m_preview, &PreviewPane::loaded, this, [this] { updatePanelInfo(); });

    m_fileDetails = new FileDetailsPanel(media::CreateMediaPlayer(),
                                         [this] { return ExplorerListView->GetSelectedPath(); }, pnSettings);
    auto* grid = static_cast<QGridLayout*>(pnSettings->layout());
    const int row = grid->rowCount();
    grid->setRowStretch(row - 1, 0);
    grid->addWidget(m_fileDetails, row, 0, 1, 2);
    grid->setRowStretch(row, 1);
    // Tab goes from the Info tab's links on to Play and Stop, though they were made later.
    QWidget* chain[] = {lbFileFormats, lbThumbnailSize, m_fileDetails->lbPlay, m_fileDetails->lbStop,
                        m_fileDetails->ImageComment};
    for (size_t i = 1; i < std::size(chain); ++i) setTabOrder(chain[i - 1], chain[i]);

    sbPreviewSplitter->installEventFilter(this);
    connect(sbPreviewSplitter, &QSplitter::splitterMoved, this, [this] { m_previewSplitChosen = true; });
    // Either splitter moved: the picture and the video follow, the kind labels are fitted again.
    for (QSplitter* splitter : {splVertical, sbPreviewSplitter}) {
        connect(splitter, &QSplitter::splitterMoved, this, [this] {
            m_preview->LayoutPreview(0, 0);
            ShowKindLabels(true);
            if (m_fileDetails->Player().Mode() != media::TMPModes::mpNotReady) m_fileDetails->LayoutVideo();
            QAbstractItemView* view = ExplorerListView->CurrentView();
            if (view && view->currentIndex().isValid()) view->scrollTo(view->currentIndex());
        });
    }
}

void TfmViewer::KeepPreviewShare() {
    if (m_previewSplitChosen || !Action(QStringLiteral("PreviewPaneMnu"))->isChecked()) return;
    // The list's designed 300 pixels, less on a short window. Called on the splitter's resize,
    // before it lays out its children for its new height.
    const int room = sbPreviewSplitter->height() - sbPreviewSplitter->handleWidth();
    const int files = FileListHeight(room, 300);
    sbPreviewSplitter->setSizes({files, room - files});
}

void TfmViewer::OpenPreview(const QString& path) { m_preview->OpenPreview(path); }

void TfmViewer::ClearPreview() { m_preview->ClearPreview(); }

void TfmViewer::ShowFileDetails(const QString& path) {
    m_fileDetails->ShowFileDetails(path, ExplorerListView->ThumbWidth(), ExplorerListView->ThumbHeight());
}

void TfmViewer::CopyPreviewImage() { m_preview->CopyPreviewImage(); }

}  // namespace kv::viewer
