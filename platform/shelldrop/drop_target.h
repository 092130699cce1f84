#pragma once
// The shell's drop target of one item: the views hand every drag event to the target of the
// item under the cursor, which decides the effect and, on a drop, does the work. Points are
// screen positions; `effect` comes in as the effects the source allows and goes out as the one
// this target would make (0: no drop here).
#include <QPoint>
#include <memory>

#include "platform/com/hresult.h"
#include "platform/win/wintypes.h"

class QMimeData;

namespace kv::shelldrop {

class IDropTarget {
public:
    virtual ~IDropTarget() = default;
    virtual HRESULT DragEnter(const QMimeData* data, DWORD keyState, QPoint point, DWORD& effect) = 0;
    virtual HRESULT DragOver(DWORD keyState, QPoint point, DWORD& effect) = 0;
    virtual HRESULT DragLeave() = 0;
    virtual HRESULT Drop(const QMimeData* data, DWORD keyState, QPoint point, DWORD& effect) = 0;
};

using DropTargetPtr = std::shared_ptr<IDropTarget>;

}  // namespace kv::shelldrop
