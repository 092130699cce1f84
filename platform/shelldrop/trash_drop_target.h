#pragma once
// The trash as a drop target: it takes a move, as "move to trash" (confirmed first); items that
// are in the trash already are no target here.
#include "platform/shelldrop/path_drop_target.h"
#include "platform/shellverbs/verb_prompts.h"

namespace kv::shelldrop {

class TrashDropTarget : public PathDropTarget {
public:
    explicit TrashDropTarget(QWidget* owner) : PathDropTarget(owner) {}

protected:
    DWORD PossibleEffects(const DraggedItems& items, DWORD allowed) const override;
    bool Perform(const QStringList& paths, DWORD effect) override;

private:
    shellverbs::MessageVerbPrompts m_prompts;
};

}  // namespace kv::shelldrop
