#include "rerozed/core/quick_viewer_texts.h"

#include <QDir>
#include <QFileInfo>

namespace kv::rerozed {

QString InfoLineDetails(int width, int height, int bitsPerPixel, qint64 fileSize) {
    const qint64 kb = fileSize / 1024 + 1;
    return QStringLiteral(" / %1 x %2 x %3 (%4 Kb)").arg(width).arg(height).arg(bitsPerPixel).arg(kb);
}

QString InfoLineText(const QString& fileName, int width, int height, int bitsPerPixel, qint64 fileSize) {
    return fileName + InfoLineDetails(width, height, bitsPerPixel, fileSize);
}

QString OpenErrorText(const QString& path, const QString& reason) {
    return QStringLiteral("Error opening file: %1.\rReason: %2").arg(path, reason);
}

QString TranslationErrorText(const QString& dictionaryName, const QString& reason) {
    return QStringLiteral("Translation error in file ") + dictionaryName +
           QStringLiteral(" or file not found.\rNative language will be used.\rError: ") + reason;
}

DelayCheck CheckSlideshowDelay(const QString& text) {
    DelayCheck check;
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    if (!ok) {
        check.outcome = DelayCheck::NotANumber;
        check.message = QStringLiteral("Enter a numeric value for the slideshow interval.");
    } else if (value < 1) {
        check.outcome = DelayCheck::TooSmall;
        check.message = QStringLiteral("Value must be greater than %1 second.").arg(QStringLiteral("1"));
    } else if (value > kMaxSlideshowDelay) {
        check.outcome = DelayCheck::TooLarge;
        check.message = QStringLiteral("Value must not be greater than %1 seconds.").arg(kMaxSlideshowDelay);
    } else {
        check.outcome = DelayCheck::Accepted;
        check.delay = int(value);
    }
    return check;
}

bool IsViewerListFile(const QString& path, const QString& temporaryFolder) {
    if (path.isEmpty() || temporaryFolder.isEmpty()) return false;
    const QFileInfo file(path);
    if (!file.fileName().startsWith(QLatin1String("Temp"))) return false;
    return QDir(file.absolutePath()).canonicalPath() == QDir(temporaryFolder).canonicalPath();
}

}  // namespace kv::rerozed
