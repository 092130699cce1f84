#include "platform/shelldrop/trash_drop_target.h"

#include <QDir>

#include "platform/shell/native_path.h"
#include "platform/shell/shell_namespace.h"
#include "platform/shelldrop/drop_effects.h"
#include "platform/shellverbs/file_verbs.h"

namespace kv::shelldrop {

DWORD TrashDropTarget::PossibleEffects(const DraggedItems& items, DWORD allowed) const {
    // What is in the trash already, or the trash itself, cannot go there again.
    if (items.AnyAtOrInside(shell::CanonicalPath(shell::TrashFilesDirectory()))) return DROPEFFECT_NONE;
    return allowed & DROPEFFECT_MOVE;
}

bool TrashDropTarget::Perform(const QStringList& paths, DWORD) {
    const shellverbs::VerbOutcome outcome = shellverbs::FileVerbs::moveToTrash(paths, &m_prompts);
    if (outcome.status == shellverbs::VerbStatus::Failed) ShowFailure(outcome.message);
    return outcome.ok();
}

}  // namespace kv::shelldrop
