#pragma once
// Resizing a photo with a sharp filter at little cost: three-lobed Lanczos, as the imaging layer
// resamples, through zimg's vectorised resampler. Area averaging (QImage's smooth scaling) is as
// fast but blurs a shrink of less than half by up to a pixel.
#include <QImage>
#include <QSize>
#include <QString>

namespace kv {

// The picture resized to `size`, opaque (Format_RGB32; transparency is dropped). A null image,
// with `error` saying why, for an empty picture or size, or when memory runs out.
QImage ResizePicture(const QImage& picture, QSize size, QString* error = nullptr);

}  // namespace kv
