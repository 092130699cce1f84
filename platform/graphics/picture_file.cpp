/*
 * Reads a whole picture file under kMaxPictureFileBytes, wording any failure with the quoted path,
 * and builds the shared text that refuses a picture with too many pixels.
 */
#include "platform/graphics/picture_file.h"

#include "platform/files/regular_file_reader.h"

namespace kv {

bool ReadPictureFile(const QString& path, QByteArray* bytes, QString* error) {
    QString reason;
    if (files::ReadRegularFile(path, kMaxPictureFileBytes, bytes, &reason)) return true;
    // A null `error` leaves only the false return; otherwise the reader's reason follows the
    // quoted path.
    if (error) *error = QStringLiteral("Cannot read \"%1\": %2.").arg(path, reason);
    return false;
}
QString TooManyPixelsReason(qint64 width, qint64 height, qint64 pixelLimit) {
    return QStringLiteral("the picture is too large (%1 x %2 pixels; at most %3 pixels are allowed)")
        .arg(width)
        .arg(height)
        .arg(pixelLimit);
}

}  // namespace kv
