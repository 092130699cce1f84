#pragma once
// The drop source's watch over a running drag.
#include <QObject>
#include <functional>

#include "explorer/dragdrop/drop_source.h"

namespace kv::explorer {

// Feeds the keys and buttons of a running drag to the drop source and cancels the drag when it
// says so (Escape, or another mouse button pressed).
class DropSourceFilter : public QObject {
public:
    DropSourceFilter(const TGXDropSource& source, std::function<void()> cancel);
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool Cancelled() const { return m_cancelled; }

private:
    TGXDropSource m_source;
    std::function<void()> m_cancel;
    bool m_cancelled = false;
};

}  // namespace kv::explorer
