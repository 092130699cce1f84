#pragma once
// A folder (a mount root and the desktop folder too) as a drop target: it copies or moves the
// dragged items in through the file engine of the paste (no overwrite without a Yes, temporary
// name then rename, progress and cancel, change reports) or makes symbolic links to them.
#include "platform/shelldrop/path_drop_target.h"
#include "platform/shellverbs/verb_prompts.h"

namespace kv::shelldrop {

class FolderDropTarget : public PathDropTarget {
public:
    FolderDropTarget(QString folder, QWidget* owner);
    const QString& Folder() const { return m_folder; }

protected:
    // Nothing can go into itself or its own subfolder, and items already in the folder cannot
    // move there.
    DWORD PossibleEffects(const DraggedItems& items, DWORD allowed) const override;
    bool SameVolume(const DraggedItems& items) const override;
    bool Perform(const QStringList& paths, DWORD effect) override;

private:
    bool MakeLinks(const QStringList& paths);
    const QString& RealFolder() const;
    QString m_folder;
    mutable QString m_realFolder;  // resolved at the first question
    shellverbs::MessageVerbPrompts m_prompts;
};

}  // namespace kv::shelldrop
