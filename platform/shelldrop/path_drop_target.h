#pragma once
// A drop target that takes the dragged files by path: it keeps the drag's items from DragEnter,
// answers the effect its kind of item makes of the key state, and on a drop with the right button
// asks the drop menu first. Kinds of items say which effects they can make and do the work. What
// depends on the items alone is worked out once per drag (DraggedItems); a target only adds what
// depends on itself, so a mouse move costs the same for two files as for twenty thousand.
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include "platform/shelldrop/drop_target.h"
#include "platform/shelldrop/dragged_items.h"

namespace kv::shelldrop {

class PathDropTarget : public IDropTarget {
public:
    explicit PathDropTarget(QWidget* owner) : m_owner(owner) {}

    HRESULT DragEnter(const QMimeData* data, DWORD keyState, QPoint point, DWORD& effect) override;
    HRESULT DragOver(DWORD keyState, QPoint point, DWORD& effect) override;
    HRESULT DragLeave() override;
    HRESULT Drop(const QMimeData* data, DWORD keyState, QPoint point, DWORD& effect) override;

protected:
    // The effects this item can make of the items, within what the source allows.
    virtual DWORD PossibleEffects(const DraggedItems& items, DWORD allowed) const = 0;
    // The one effect the key state picks (0 for none): what the keys ask for among the source's
    // allowed effects, when this item can make it.
    virtual DWORD ChosenEffect(const DraggedItems& items, DWORD keyState, DWORD allowed, DWORD possible) const;
    // Whether the items lie on this item's volume (a plain drag then moves them).
    virtual bool SameVolume(const DraggedItems&) const { return true; }
    // Does the work; false when it failed or was cancelled (its own messages already shown).
    virtual bool Perform(const QStringList& paths, DWORD effect) = 0;
    QWidget* Owner() const { return m_owner; }
    // Shows a failure of the work as the shell's error message.
    void ShowFailure(const QString& message) const;

private:
    DWORD EffectFor(DWORD keyState, DWORD allowed) const;
    QPointer<QWidget> m_owner;
    QPointer<const DraggedItems> m_items;
    DWORD m_allowed = 0;
};

}  // namespace kv::shelldrop
