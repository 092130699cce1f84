#include "platform/graphics/picture_file.h"

#include <QFile>

namespace kv {

bool ReadPictureFile(const QString& path, QByteArray* bytes, QString* error) {
    auto fail = [&](const QString& text) {
        if (error) *error = text;
        return false;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Cannot open \"%1\": %2").arg(path, file.errorString()));
    if (file.size() > kMaxPictureFileBytes)
        return fail(QStringLiteral("Cannot load \"%1\": the file is too large (%2 bytes).").arg(path).arg(file.size()));
    *bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return fail(QStringLiteral("Cannot read \"%1\": %2").arg(path, file.errorString()));
    return true;
}

QString TooManyPixelsReason(qint64 width, qint64 height, qint64 pixelLimit) {
    return QStringLiteral("the picture is too large (%1 x %2 pixels; at most %3 pixels are allowed)")
        .arg(width)
        .arg(height)
        .arg(pixelLimit);
}

}  // namespace kv
