/*
 * Makes a program a drop target: a drag that includes the program itself gets no effect, otherwise
 * copy or link within what the source allows, and a drop starts the program with the dropped paths
 * as its arguments and its own folder as the working folder.
 */
#include "platform/shelldrop/program_drop_target.h"

#include <QFileInfo>

#include "platform/shelldrop/drop_effects.h"
#include "platform/win/program_start.h"

namespace kv::shelldrop {

DWORD ProgramDropTarget::PossibleEffects(const DraggedItems& items, DWORD allowed) const {
    // Dragging the program onto itself yields no effect, so neither a cursor nor a drop is
    // offered.
    if (items.Contains(m_program)) return DROPEFFECT_NONE;
    return allowed & (DROPEFFECT_COPY | DROPEFFECT_LINK);
}

DWORD ProgramDropTarget::ChosenEffect(const DraggedItems&, DWORD, DWORD, DWORD possible) const {
    // The keys play no part: copy wins whenever it is possible, else link, else 0; e.g. possible
    // COPY|LINK gives COPY, possible LINK alone gives LINK.
    return (possible & DROPEFFECT_COPY) ? DROPEFFECT_COPY : possible & DROPEFFECT_LINK;
}

bool ProgramDropTarget::Perform(const QStringList& paths, DWORD) {
    ProgramStartRequest request;
    request.file = m_program;
    request.arguments = paths;
    request.workingFolder = QFileInfo(m_program).absolutePath();
    const int code = ProgramStarter().start(request);
    // A code above 32 counts as started; a cancellation is quiet, and any other code is shown with
    // the program's path.
    if (code > 32) return true;
    if (code != ERROR_CANCELLED)
        ShowFailure(QStringLiteral("Cannot start \"%1\" (error %2).").arg(m_program).arg(code));
    return false;
}

}  // namespace kv::shelldrop
