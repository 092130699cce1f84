#pragma once
// The hand-off of selected files to the flyer builder: a new coFlyer object through COM for each
// command, called with an array of exactly the given paths and the owner window's handle. The
// object is kept until the next command or until the holder is destroyed.
#include <QStringList>
#include <functional>

#include "platform/com/com_ptr.h"
#include "platform/com/ole_variant.h"
#include "typelibs/rivuz.h"

namespace kv::viewer {

// A one-dimensional array of COM strings [0..n-1] holding the paths in order.
Variant MakeFileArray(const QStringList& paths);

class FlyerHandOff {
public:
    // Releases the object held, creates a new one and calls MakeFlyer; beforeCall runs between
    // the two (the window's short pause). ViewerError with the system's text when the object
    // cannot be created, or with the builder's error information when the call fails.
    void MakeFlyer(const QStringList& paths, HWND owner, const std::function<void()>& beforeCall = {});
    void Release() { m_rivuz.reset(); }
    bool Holding() const { return bool(m_rivuz); }

private:
    ComPtr<IcoFlyer> m_rivuz;
};

}  // namespace kv::viewer
