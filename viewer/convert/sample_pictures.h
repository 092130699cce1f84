#pragma once
// The conversion wizard's small sample pictures beside its choices, drawn here rather than
// written out as text again: a frame for each maximum size (drawn to scale against the largest)
// and a small picture for each file type. Lines are drawn in `ink`, the button's text colour, so
// they read on any palette.
#include <QColor>
#include <QIcon>
#include <QSize>

namespace kv::viewer {

inline constexpr QSize kSamplePictureSize(40, 30);

// A frame `width` x `height` pixels big, scaled so that 1200 x 1024 fills the picture.
QIcon MaxSizeSample(int width, int height, const QColor& ink);
// The picture of output type `tag` (1 JPG, 2 GIF, 3 TIF, 4 BMP, 5 PNG).
QIcon FileTypeSample(int tag, const QColor& ink);

}  // namespace kv::viewer
