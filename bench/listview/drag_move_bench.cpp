// A drag of 20,000 files over the list: the cost of each mouse move, over folder rows and over
// empty space. What depends only on the dragged items is worked out once per drag (at its entry),
// so a move costs what its target needs. The goal is a move within one frame (16 ms).
#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QMimeData>
#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <vector>

#include "explorer/listview/explorer_list_model.h"
#include "explorer/listview/explorer_list_view.h"
#include "platform/shellverbs/file_clipboard.h"

using namespace kv::explorer;

namespace {

// Creates count empty files named p000000.jpg upward (i = 42 gives p000042.jpg) and stops with
// false at the first file that cannot be opened; the six-digit zero padding keeps name order and
// number order the same.
bool MakeFiles(const QString& dir, int count) {
    QDir().mkpath(dir);
    for (int i = 0; i < count; ++i) {
        QFile file(QStringLiteral("%1/p%2.jpg").arg(dir).arg(i, 6, 10, QLatin1Char('0')));
        if (!file.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "cannot create %s\n", qPrintable(file.fileName()));
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // The offscreen platform is used only when no platform is chosen and no display server is
    // known, so the bench also runs headless.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    constexpr int kItems = 20000;
    constexpr int kMoves = 200;
    constexpr double kGoalMs = 16;
    // The process id in the folder name keeps two runs at once from sharing files.
    const QString root = QStringLiteral("/tmp/kv-drag-move-bench-%1").arg(getpid());
    const QString source = root + QStringLiteral("/source"), target = root + QStringLiteral("/target");
    std::printf("making %d files...\n", kItems);
    if (!MakeFiles(source, kItems)) return 1;
    // The target holds only these three folders, so row 0 of the list is a folder to hover over.
    for (const char* name : {"one", "two", "three"}) QDir().mkpath(target + QLatin1Char('/') + QLatin1String(name));

    QStringList paths;
    // Built with the same pattern as MakeFiles, so each path names a file that exists.
    for (int i = 0; i < kItems; ++i) paths << QStringLiteral("%1/p%2.jpg").arg(source).arg(i, 6, 10, QLatin1Char('0'));
    // Dragged from another program: the file list alone, so every target decides from the paths.
    const auto data = kv::shellverbs::MakeFileClipboardData(paths, kv::shellverbs::ClipboardOperation::Copy);

    int status = 0;
    {
        TGXExplorerListView view;
        view.SetViewStyleEx(gvsReport);
        view.resize(600, 400);
        view.show();
        view.SetDirectory(target);
        QCoreApplication::processEvents();
        QWidget* viewport = view.CurrentView()->viewport();
        const QPoint folderRow = view.CurrentView()->visualRect(view.Model()->index(0, 0)).center();
        const QPoint emptySpace(viewport->width() / 2, viewport->height() - 30);
        const Qt::DropActions allowed = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;

        QElapsedTimer timer;
        timer.start();
        // The entry is timed on its own because the work that depends only on the dragged items is
        // done there, once per drag.
        QDragEnterEvent enter(emptySpace, allowed, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        const double enterMs = timer.nsecsElapsed() / 1e6;

        std::vector<double> moves;
        for (int i = 0; i < kMoves; ++i) {
            // Odd moves target the folder row and even ones the empty space, so the 200 moves
            // split 100 each and alternate.
            QDragMoveEvent move(i % 2 ? folderRow : emptySpace, allowed, data.get(), Qt::LeftButton, Qt::NoModifier);
            timer.restart();
            QApplication::sendEvent(viewport, &move);
            moves.push_back(timer.nsecsElapsed() / 1e6);
            // A refused move sets a failing status, but timing goes on for the rest.
            if (!move.isAccepted()) {
                std::fprintf(stderr, "move %d was refused\n", i);
                status = 1;
            }
        }
        QDragLeaveEvent leave;
        QApplication::sendEvent(viewport, &leave);

        // Sorting gives the median at index 100 of 200 (the upper middle) and the worst as the
        // last value.
        std::sort(moves.begin(), moves.end());
        double sum = 0;
        for (double ms : moves) sum += ms;
        const double mean = sum / double(moves.size()), median = moves[moves.size() / 2], worst = moves.back();
        std::printf("drag of %d files: entry %.1f ms (once per drag)\n", kItems, enterMs);
        std::printf("per move over %d moves: mean %.3f ms, median %.3f ms, worst %.3f ms (goal < %.0f ms)\n", kMoves, mean,
                    median, worst, kGoalMs);
        // Only the median decides pass or fail, so a few slow moves alone do not fail the run.
        if (median >= kGoalMs) status = 1;
    }
    QDir(root).removeRecursively();
    return status;
}
