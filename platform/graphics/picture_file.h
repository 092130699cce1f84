#pragma once
// What the picture readers share: reading a whole picture file within a size cap, and the text
// that refuses a picture with too many pixels.
#include <QByteArray>
#include <QString>

namespace kv {

// Files larger than this are not pictures this system can show; they are refused before reading.
constexpr qint64 kMaxPictureFileBytes = qint64(1) << 30;

// The whole file in `bytes`; false with an error naming the file when it cannot be opened or
// read, is not a regular file (a FIFO, a device), or is larger than kMaxPictureFileBytes.
bool ReadPictureFile(const QString& path, QByteArray* bytes, QString* error);

// "the picture is too large (W x H pixels; at most N pixels are allowed)", for a message that
// names the picture.
QString TooManyPixelsReason(qint64 width, qint64 height, qint64 pixelLimit);

}  // namespace kv
