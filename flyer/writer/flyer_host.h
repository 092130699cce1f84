#pragma once

#include <QString>

class QWidget;

namespace kv::flyer {

// What the writer needs of the dialog that owns it: a caption for its status text, the flyer's
// name as the user typed it, a window to own its message boxes, and word that the work is over.
class FlyerHost {
public:
    virtual void SetCaption(const QString& caption) = 0;
    virtual QString FlyerName() const = 0;
    virtual QWidget* Window() const = 0;
    // The build has written its flyer or given up, and its closing message comes next: what
    // showed its progress can go, so the message is not read over a window still at work.
    virtual void WorkDone() {}

protected:
    ~FlyerHost() = default;
};

}  // namespace kv::flyer
