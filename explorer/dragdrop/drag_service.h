#pragma once
// Running a drag that an explorer view starts. Every drag goes through one replaceable service,
// so tests see what a drag would carry (real drags do not run on the offscreen platform).
#include <QMimeData>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

#include "platform/shelldrop/drop_effects.h"
#include "platform/win/scoped_override.h"

class QWidget;

namespace kv::explorer {

struct DragRequest {
    QPointer<QWidget> source;
    std::unique_ptr<QMimeData> data;
    DWORD allowedEffects = 0;  // shelldrop's DROPEFFECT_ bits, handed to the drag as they are
    QPixmap image;             // shown with its top left corner at the cursor
    int button = 0;            // 0 left, 1 right
};

class DragService {
public:
    virtual ~DragService() = default;
    // Runs the drag to its end: the effect the drop performed, DROPEFFECT_NONE when cancelled.
    virtual DWORD run(DragRequest& request) = 0;
};

// Qt's drag, with the drop source watching the keys and buttons while it runs.
class QtDragService : public DragService {
public:
    DWORD run(DragRequest& request) override;
};

// A test double: keeps every request and answers `effect` (which `during` may set, as a drop does).
class RecordingDragService : public DragService {
public:
    DWORD run(DragRequest& request) override;
    std::vector<DragRequest> requests;
    DWORD effect = shelldrop::DROPEFFECT_NONE;
    std::function<void(DragRequest&)> during;  // runs while the drag "is on"
};

DragService& Dragger();
// Installs a replacement for the current scope; restores the previous one when destroyed.
class ScopedDragService : public ScopedOverride<DragService> {
public:
    explicit ScopedDragService(DragService& service);
};

}  // namespace kv::explorer
