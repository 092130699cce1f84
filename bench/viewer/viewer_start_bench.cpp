// Viewer's start up to the first painted page of a folder of 10,000 pictures whose thumbnails are
// in the disk cache already: the main window is made and shown, the folder is chosen in the tree,
// and the clock stops once every row of the first page shows its thumbnail. The splash's fixed
// three seconds are left out.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QAbstractItemView>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <vector>

#include "explorer/listview/explorer_list_view.h"
#include "explorer/treeview/explorer_tree_view.h"
#include "platform/graphics/jpeg_image.h"
#include "platform/win/program_folder.h"
#include "viewer/forms/fm_viewer.h"

using namespace kv::viewer;

namespace {

constexpr int kPictures = 10000;

bool FirstPageShowsThumbnails(kv::explorer::TGXExplorerListView* list) {
    int first = 0, last = -1;
    list->VisibleRange(first, last);
    if (last < first) return false;
    for (int row = first; row <= last; ++row)
        if (list->ItemList().Items(row)->ThumbIndex == 0) return false;
    return true;
}

// Milliseconds from making the window to a painted first page with thumbnails; -1 on time-out.
double StartAndShow(const QString& folder, int& rows) {
    QElapsedTimer timer;
    timer.start();
    TfmViewer window;
    window.resize(1280, 900);
    window.show();
    window.ExplorerTreeView->SelectPath(folder);
    auto* list = window.ExplorerListView;
    QElapsedTimer limit;
    limit.start();
    while (!(list->Directory() == folder && FirstPageShowsThumbnails(list))) {
        if (limit.elapsed() > 60000) return -1;
        list->CurrentView()->viewport()->repaint();  // paint as the screen would; painting queues the thumbnails
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    list->CurrentView()->viewport()->repaint();
    const double ms = timer.nsecsElapsed() / 1e6;
    rows = list->ItemList().Count();
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString root = QStringLiteral("/tmp/kv-viewer-bench-%1").arg(getpid());
    const QString folder = root + QStringLiteral("/pictures");
    QDir().mkpath(folder);
    QDir().mkpath(root + QStringLiteral("/program"));
    qputenv("KESTROVA_REGISTRY", QFile::encodeName(root + QStringLiteral("/registry.db")));
    QApplication app(argc, argv);
    kv::SetProgramFolderOverride(root + QStringLiteral("/program"));

    std::printf("making %d pictures in %s...\n", kPictures, qPrintable(folder));
    QImage picture(640, 480, QImage::Format_RGB32);
    picture.fill(QColor(70, 120, 180));
    QPainter(&picture).fillRect(160, 120, 320, 240, QColor(230, 180, 60));
    const QByteArray jpeg = kv::TJPEGImage::Encode(picture, 85);
    for (int i = 0; i < kPictures; ++i) {
        QFile file(QStringLiteral("%1/IMG_%2.jpg").arg(folder).arg(i, 5, 10, QLatin1Char('0')));
        if (!file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
            return 1;
        }
    }

    int rows = 0;
    const double cold = StartAndShow(folder, rows);  // fills the thumbnail cache for the first page
    std::vector<double> warm;
    for (int run = 0; run < 5; ++run) warm.push_back(StartAndShow(folder, rows));
    std::sort(warm.begin(), warm.end());
    const double median = warm[warm.size() / 2];
    std::printf("Viewer start to the first painted page of %d pictures: cold cache %.0f ms; warm cache best %.0f ms, "
                "median %.0f ms (goal below 1000 ms)\n",
                rows, cold, warm.front(), median);
    QDir(root).removeRecursively();
    return rows == kPictures && median >= 0 && median < 1000 ? 0 : 1;
}
