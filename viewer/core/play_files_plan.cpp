/*
 * Walks the file list once to decide whether Play opens a folder or sends pictures to the quick
 * viewer, and which picture comes first.
 */
#include "viewer/core/play_files_plan.h"

#include <QSet>

#include "viewer/core/viewer_texts.h"

namespace kv::viewer {

PlayFilesPlan PlanPlayFiles(const QList<PlayItem>& items, const QList<int>& selectedRows,
                            const QString& selectedPath, int seconds, const std::function<void(int)>& progress) {
    PlayFilesPlan plan;
    // Only a lone selection is checked for a folder; a row outside the list falls through to the
    // walk.
    if (selectedRows.size() == 1) {
        const int row = selectedRows.first();
        if (row >= 0 && row < items.size() && items[row].isFolder) {
            plan.kind = PlayFilesPlan::OpenFolder;
            plan.folder = selectedPath;
            return plan;
        }
    }
    // One selected row does not narrow the candidates: rows {2} keep every item, rows {1,3} keep
    // just those two.
    const bool onlySelected = selectedRows.size() > 1;
    const QSet<int> selected(selectedRows.cbegin(), selectedRows.cend());
    const bool hasSelection = !selectedRows.isEmpty();
    for (int i = 0; i < items.size(); ++i) {
        if (progress) progress(i + 1);
        if (onlySelected && !selected.contains(i)) continue;
        const QString& path = items[i].path;
        if (IsPictureName(path)) plan.pictures.append(path);
        if (hasSelection && path == selectedPath) plan.startPicture = path;
    }
    if (plan.pictures.isEmpty()) return plan;
    plan.kind = PlayFilesPlan::Play;
    // With a delay, a start entry that is not a picture is kept as it is.
    if (seconds <= 0 && !plan.startPicture.isEmpty() && !plan.pictures.contains(plan.startPicture))
        plan.startPicture = plan.pictures.first();
    return plan;
}

}  // namespace kv::viewer
