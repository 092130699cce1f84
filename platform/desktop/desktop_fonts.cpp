#include "platform/desktop/desktop_fonts.h"

namespace kv {

QFont ScaledFont(const QFont& base, qreal factor) {
    QFont scaled = base;
    if (base.pointSizeF() > 0)
        scaled.setPointSizeF(base.pointSizeF() * factor);
    else if (base.pixelSize() > 0)
        scaled.setPixelSize(qRound(base.pixelSize() * factor));
    return scaled;
}

QFont BoldFont(const QFont& base, qreal factor) {
    QFont bold = factor == 1.0 ? base : ScaledFont(base, factor);
    bold.setBold(true);
    return bold;
}

}  // namespace kv
