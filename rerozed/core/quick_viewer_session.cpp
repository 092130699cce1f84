#include "rerozed/core/quick_viewer_session.h"


#include <dirent.h>
#include <algorithm>
#include <memory>
#include <vector>

#include "platform/routines/orvanta_routines.h"
#include "platform/shell/file_system_folder.h"
#include "platform/shell/item_id_list.h"
#include "rerozed/core/playlist_reader.h"
#include "platform/shell/native_path.h"

namespace kv::rerozed {

QString FolderOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QStringLiteral("./") : path.left(slash + 1);
}

StartPlan QuickViewerSession::readCommandLine(const QStringList& arguments,
                                              const std::function<void(const QString&)>& scanning) {
    StartPlan plan;
    const QString first = arguments.value(0);
    if (first == QLatin1String("/RUN") && arguments.size() > 1 && kv::shell::IsRegularFilePath(arguments.at(1))) {
        ListFile = arguments.at(1);
        Pictures.clear();
        Loop = false;
        Playlist list;
        const bool ok = ReadPlaylist(ListFile, arguments.value(2), &list, &plan.error);
        Location = list.location;
        Loop = list.loop;
        if (list.hasDelay) {
            Delay = list.delay;
            FullScreen = Delay > 0;
        }
        Pictures = list.pictures;
        if (scanning)
            for (const QString& picture : std::as_const(Pictures)) scanning(picture);
        ListReady = true;
        if (!ok) return plan;
        if (list.startIndex >= 0) {
            CurrentIndex = list.startIndex;
            plan.startFile = Pictures.at(CurrentIndex);
        }
    } else {
        plan.startFile = first;
        Pictures = QStringList{first};
        CurrentIndex = 0;
    }
    if (FullScreen) {
        if (!kv::shell::PathExists(plan.startFile) && CurrentIndex < Pictures.size())
            plan.startFile = Pictures.at(CurrentIndex);
        plan.openSlideshow = true;
    }
    return plan;
}

void QuickViewerSession::ScanFolder(const QString& folder, const std::function<void(const QString&)>& scanning) {
    Pictures.clear();
    // The file system's own order looks random (p3 p17 p14): the pictures are stepped through in
    // the name order of Viewer's list instead.
    struct Found {
        shell::NameSortKey key;
        QString path;
    };
    std::vector<Found> found;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(kv::shell::PathToBytes(folder).constData()), ::closedir);
    while (dir && !StopScan) {
        const dirent* entry = ::readdir(dir.get());
        if (!entry) break;
        const QString name = kv::shell::PathFromBytes(entry->d_name);
        if (name == QLatin1String(".") || name == QLatin1String("..")) continue;
        const QString path = folder + name;
        const bool isFolder = entry->d_type == DT_DIR || (entry->d_type == DT_UNKNOWN && kv::shell::IsDirectoryPath(path));
        if (isFolder || !OrvantaRoutines::IsImageFile(name)) continue;
        if (scanning) scanning(name);
        const auto item = shell::ItemIdList::fromItemUtf8(shell::kKindFile, QByteArrayView(entry->d_name));
        found.push_back({shell::FileSystemShellFolder::SortKeyOf(item), path});
    }
    std::sort(found.begin(), found.end(),
              [](const Found& a, const Found& b) { return shell::NameSortKey::Compare(a.key, b.key) < 0; });
    // The current picture may have been named in another case than the folder lists it (a
    // case-blind volume, a list written by hand): the exact name wins, else the first that is
    // equal in upper case.
    const QString currentUpper = CurrentFile.toUpper();
    int exact = -1;
    int caseBlind = -1;
    for (const Found& picture : found) {
        const int index = int(Pictures.size());
        if (exact < 0 && picture.path == CurrentFile) exact = index;
        if (caseBlind < 0 && picture.path.toUpper() == currentUpper) caseBlind = index;
        Pictures.append(picture.path);
    }
    if (exact >= 0) CurrentIndex = exact;
    else if (caseBlind >= 0) CurrentIndex = caseBlind;
    ListReady = true;
}

void QuickViewerSession::ensureListReady(const std::function<void(const QString&)>& scanning) {
    if (ListReady) return;
    const QString folder = FolderOf(CurrentFile);
    ScanFolder(folder, scanning);
    Location = folder;
}

StepResult QuickViewerSession::next() {
    StepResult step;
    if (Pictures.isEmpty()) return step;
    if (CurrentIndex < Pictures.size() - 1)
        ++CurrentIndex;
    else if (Loop)
        CurrentIndex = 0;
    else if (FullScreen)
        step.stopSlideshow = true;
    CurrentIndex = qBound(0, CurrentIndex, int(Pictures.size()) - 1);
    step.moved = true;
    step.index = CurrentIndex;
    return step;
}

StepResult QuickViewerSession::previous() {
    StepResult step;
    if (Pictures.isEmpty()) return step;
    if (CurrentIndex > 0) --CurrentIndex;
    CurrentIndex = qBound(0, CurrentIndex, int(Pictures.size()) - 1);
    step.moved = true;
    step.index = CurrentIndex;
    return step;
}

void QuickViewerSession::setSlideshowSettings(int delay, bool loop) {
    Delay = delay;
    Loop = loop;
}

void QuickViewerSession::rewindIfAtEnd() {
    // The next tick increments (or wraps) the index; -1 makes it land on the first picture.
    if (!Pictures.isEmpty() && CurrentIndex == Pictures.size() - 1) CurrentIndex = -1;
}

}  // namespace kv::rerozed
