#include "explorer/dragdrop/drag_service.h"

#include <QApplication>
#include <QDrag>
#include <QTimer>
#include <QWidget>

#include "explorer/dragdrop/drop_source_filter.h"

namespace kv::explorer {

using shelldrop::DROPEFFECT_NONE;
static_assert(shelldrop::DROPEFFECT_COPY == Qt::CopyAction && shelldrop::DROPEFFECT_MOVE == Qt::MoveAction &&
                  shelldrop::DROPEFFECT_LINK == Qt::LinkAction,
              "drop effects pass to Qt's drag as they are");

namespace {
DragService* g_current = nullptr;
}  // namespace

DWORD QtDragService::run(DragRequest& request) {
    if (!request.source || !request.data) return DROPEFFECT_NONE;
    // Qt deletes the drag object (and with it the data) once the drag has ended.
    auto* drag = new QDrag(request.source.data());
    drag->setMimeData(request.data.release());
    if (!request.image.isNull()) {
        drag->setPixmap(request.image);
        drag->setHotSpot(QPoint(0, 0));
    }
    DropSourceFilter filter(TGXDropSource(request.button), [] { QDrag::cancel(); });
    // Installed once the drag's own loop runs: the filter installed last sees events first, so
    // a press of the other button reaches the drop source before the drag swallows it.
    QTimer::singleShot(0, &filter, [&filter] {
        if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(&filter);
    });
    const Qt::DropActions allowed(int(request.allowedEffects & shelldrop::kAllDropEffects));
    const Qt::DropAction action = drag->exec(allowed, Qt::IgnoreAction);
    return filter.Cancelled() ? DROPEFFECT_NONE : DWORD(action) & shelldrop::kAllDropEffects;
}

DWORD RecordingDragService::run(DragRequest& request) {
    if (during) during(request);
    requests.push_back(std::move(request));
    return effect;
}

DragService& Dragger() {
    static QtDragService qtDrags;
    return g_current ? *g_current : qtDrags;
}

ScopedDragService::ScopedDragService(DragService& service) : ScopedOverride(g_current, service) {}

}  // namespace kv::explorer
