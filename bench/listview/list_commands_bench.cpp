// Select All, Delete, Cut and Paste on a folder of 10,000 files, and the first click on a column
// other than Name in a folder of 100,000 files. Each command's time is reported with the time of
// the same file work done directly, so what the list adds on the main thread shows.
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <cstdio>
#include <functional>
#include <unistd.h>

#include "explorer/listview/explorer_list_view.h"
#include "platform/shellverbs/file_transfer.h"
#include "platform/shellverbs/trash.h"
#include "platform/win/message_dialog.h"

using namespace kv::explorer;

namespace {

constexpr TGXETVOptions kAllButExecute = TGXETVOptions(tvoContextMenu | tvoAllowRename | tvoAllowDelete | tvoAllowCopy |
                                                       tvoAllowCut | tvoAllowPaste | tvoDragDrop);

bool MakeFiles(const QString& dir, int count, const char* prefix) {
    QDir().mkpath(dir);
    for (int i = 0; i < count; ++i) {
        QFile file(QStringLiteral("%1/%2%3.jpg").arg(dir, QLatin1String(prefix)).arg(i, 6, 10, QLatin1Char('0')));
        if (!file.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "cannot create %s\n", qPrintable(file.fileName()));
            return false;
        }
        file.write(QByteArray(i % 13 * 100, 'x'));
    }
    return true;
}

double Ms(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

// The shell verb's own run (its file work and its dialogs), between the list's before and after
// calls of each command.
struct VerbClock {
    QElapsedTimer running;
    double ms = 0;
    void Command(kv::shellmenu::TGXCommandStatus status) {
        if (status == kv::shellmenu::csBefore) running.start();
        else ms += running.nsecsElapsed() / 1e6;
    }
};

int Report(const char* what, double total, double verb, double goalMs) {
    const double own = total - verb;
    std::printf("%-40s %8.1f ms; the shell verb %8.1f ms; the list's own %7.1f ms (goal < %.0f)\n", what, total, verb, own,
                goalMs);
    return own < goalMs ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString root = QStringLiteral("/tmp/kv-list-commands-bench-%1").arg(getpid());
    qputenv("XDG_DATA_HOME", QFile::encodeName(root + QStringLiteral("/xdg-data")));  // the trash stays in here
    QApplication app(argc, argv);
    kv::RecordingMessageDialogService messages;  // every question answered with its first button (Yes)
    kv::ScopedMessageDialogService scopedMessages{messages};
    int status = 0;

    // "commands" or "sort" runs that part alone.
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    constexpr int kRows = 10000;
    const QString source = root + QStringLiteral("/source"), target = root + QStringLiteral("/target");
    const QString directMoves = root + QStringLiteral("/direct"), directMoved = root + QStringLiteral("/direct-moved");
    if (only != QLatin1String("sort")) {
    std::printf("making %d files (twice)...\n", kRows);
    if (!MakeFiles(source, kRows, "p") || !MakeFiles(directMoves, kRows, "d")) return 1;
    QDir().mkpath(target);
    QDir().mkpath(directMoved);
    {
        TGXExplorerListView view;
        view.SetOptions(kAllButExecute);
        view.SetViewStyleEx(gvsThumb);
        view.resize(1000, 700);
        view.show();
        view.SetDirectory(source);
        QCoreApplication::processEvents();
        VerbClock verb;
        view.OnContextCommand = [&verb](QObject*, const QString&, kv::shellmenu::TGXCommandStatus status, bool&) {
            verb.Command(status);
        };

        const double selectAll = Ms([&] { view.SelectAllItems(); });
        status |= Report("Select All, 10,000 rows", selectAll, 0, 500);

        const double cut = Ms([&] { view.CutSelected(); });
        status |= Report("Cut, 10,000 rows", cut, verb.ms, 500);

        // Paste moves the files (a rename each on one file system); the direct moves do the same.
        view.SetDirectory(target);
        double refresh = 0;
        verb.ms = 0;
        const double paste = Ms([&] {
            view.PasteIntoFolder();
            refresh = Ms([&] { view.RefreshView(); });  // what the folder's change notification runs
        });
        // The file work: the same move of as many files by the platform's transfer alone.
        QStringList sources;
        for (const QString& name : QDir(directMoves).entryList(QDir::Files)) sources << directMoves + QLatin1Char('/') + name;
        const double renames = Ms([&] {
            kv::shellverbs::FileTransfer transfer(kv::shellverbs::TransferMode::Move, directMoved);
            transfer.setProgressHandler([](const kv::shellverbs::TransferProgress&) { return true; });
            transfer.run(sources);
        });
        status |= Report("Paste (move) of 10,000 files", paste, verb.ms, 500);
        std::printf("  rows after paste: %d; the list's refresh %.1f ms; the same move by the transfer alone %.1f ms\n",
                    view.ItemList().Count(), refresh, renames);

        // Delete: all to the trash, then the list drops the rows.
        view.SelectAllItems();
        messages.answers = {kv::mrYes};
        verb.ms = 0;
        const double del = Ms([&] {
            view.DeleteSelected();
            refresh = Ms([&] { view.RefreshView(); });
        });
        const double trash = Ms([&] {
            for (const QString& name : QDir(directMoved).entryList(QDir::Files))
                kv::shellverbs::Trash::moveToTrash(directMoved + QLatin1Char('/') + name);
        });
        status |= Report("Delete to the trash of 10,000 files", del, verb.ms, 500);
        std::printf("  rows after delete: %d; the list's refresh %.1f ms; the same files to the trash directly %.1f ms\n",
                    view.ItemList().Count(), refresh, trash);
    }
    QGuiApplication::clipboard()->clear();
    }
    if (only == QLatin1String("commands")) {
        QDir(root).removeRecursively();
        return status;
    }

    constexpr int kBig = 100000;
    const QString big = root + QStringLiteral("/big");
    std::printf("making %d files...\n", kBig);
    if (!MakeFiles(big, kBig, "picture")) return 1;
    for (const int column : {1, 2, 3, 4}) {
        TGXExplorerListView view;
        view.SetFolderTypes(ftFolders | ftNonFolders);
        view.SetViewStyleEx(gvsReport);
        view.resize(1000, 700);
        view.show();
        view.SetDirectory(big);
        view.CurrentView()->viewport()->grab();
        const QString caption = view.ColumnCaption(column);
        const double first = Ms([&] {
            view.SetSortColumn(column);
            view.CurrentView()->viewport()->grab();
        });
        const QString what = QStringLiteral("first click on %1, 100,000 rows").arg(caption);
        status |= Report(what.toUtf8().constData(), first, 0, 500);
    }
    QDir(root).removeRecursively();
    return status;
}
