#pragma once
// Which pictures of the file list go to the quick viewer, and which one it starts on.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace kv::viewer {

struct PlayItem {
    QString path;
    bool isFolder = false;
};

struct PlayFilesPlan {
    enum Kind { OpenFolder, NothingToPlay, Play };
    Kind kind = NothingToPlay;
    QString folder;          // OpenFolder: the one selected folder
    QStringList pictures;    // Play: in list order
    QString startPicture;    // Play: may be empty
};

// items: the whole list in order; selectedRows: the selection in list order; selectedPath: the
// list's selected path. One selected folder opens that folder. With at most one selected item
// every item is a candidate, else the selected ones; pictures are the candidates whose name is a
// picture name. The start picture is the candidate equal to selectedPath, picture or not; without
// a delay the quick viewer opens on the start picture, so one that is not among the pictures
// gives way to the first picture. `progress` (when set) is told each item index + 1 as the walk
// passes it.
PlayFilesPlan PlanPlayFiles(const QList<PlayItem>& items, const QList<int>& selectedRows,
                            const QString& selectedPath, int seconds,
                            const std::function<void(int)>& progress = {});

}  // namespace kv::viewer
