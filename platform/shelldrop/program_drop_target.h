#pragma once
// An executable file as a drop target: it is started detached with the dragged paths as its
// arguments. The files stay where they are, so the effect is a copy (a link when the source
// allows only that), never a move.
#include "platform/shelldrop/path_drop_target.h"

namespace kv::shelldrop {

class ProgramDropTarget : public PathDropTarget {
public:
    ProgramDropTarget(QString program, QWidget* owner) : PathDropTarget(owner), m_program(std::move(program)) {}

protected:
    DWORD PossibleEffects(const DraggedItems& items, DWORD allowed) const override;
    DWORD ChosenEffect(const DraggedItems& items, DWORD keyState, DWORD allowed, DWORD possible) const override;
    bool Perform(const QStringList& paths, DWORD effect) override;

private:
    QString m_program;
};

}  // namespace kv::shelldrop
