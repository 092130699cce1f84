/*
 * Settles the entries of a move dragged out of the trash, handling each path on its own.
 */
#include "explorer/dragdrop/trash_drag.h"

#include "platform/shellverbs/file_names.h"
#include "platform/shellverbs/trash.h"

namespace kv::explorer {

QStringList FinishTrashMove(const QStringList& trashedPaths) {
    QStringList messages;
    for (const QString& path : trashedPaths) {
        // A failure does not stop the loop, and the messages keep the order of the paths.
        const shellverbs::TrashResult result = shellverbs::EntryExists(path) ? shellverbs::Trash::restore(path)
                                                                             : shellverbs::Trash::forget(path);
        if (!result.ok()) messages.append(result.message);
    }
    return messages;
}

}  // namespace kv::explorer
