#pragma once
// The four 16 x 16 images of the tag trees, drawn here: 0 a tag label, 1 an empty box, 2 a
// checked box, 3 a greyed checked box.
#include <QPixmap>

namespace kv::orvanta {

QPixmap MarkerImage(int index);
// The icon a tag tree shows for a node: its state box (none for state 0 or -1) before the image.
QIcon MarkerIcon(int stateIndex, int imageIndex);

}  // namespace kv::orvanta
