#pragma once
// The forms use the desktop's font (the application's, which follows the user's setting); a
// heading that must stand out is that font made larger, never a fixed size of its own.
#include <QFont>

namespace kv {

// `base` made `factor` times larger, whether it is sized in points or in pixels.
QFont ScaledFont(const QFont& base, qreal factor);

// `base` in bold and `factor` times larger: a heading, caption or button that must stand out.
QFont BoldFont(const QFont& base, qreal factor = 1.0);

}  // namespace kv
