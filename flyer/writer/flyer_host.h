#pragma once

#include <QString>

class QWidget;

namespace kv::flyer {

// What the writer needs of the dialog that owns it: a caption for its status text, the flyer's
// name as the user typed it, and a window to own its message boxes.
class FlyerHost {
public:
    virtual void SetCaption(const QString& caption) = 0;
    virtual QString FlyerName() const = 0;
    virtual QWidget* Window() const = 0;

protected:
    ~FlyerHost() = default;
};

}  // namespace kv::flyer
