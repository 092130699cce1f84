#pragma once
// The check a TIFF file passes before the general decoder reads it: every strip or tile that is
// a JPEG stream is walked, with the file's JPEG tables, by the JPEG decode guard, as a JPEG file
// would be. libtiff hands such strips to libjpeg, which counts nothing, so a few hundred bytes of
// empty scans would otherwise keep a core busy for minutes.
#include <QByteArray>
#include <QString>

namespace kv {

// Why no reader may decode the TIFF in `bytes` ("strip 3 of page 1: the stream has more than
// 1000 scans"), or empty: also for a file that is no TIFF or has no JPEG strips, whose readers
// say what is wrong with it.
QString TiffJpegStripsRefusal(const QByteArray& bytes);

}  // namespace kv
