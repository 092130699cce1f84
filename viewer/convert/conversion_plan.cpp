/*
 * Derives what a conversion produces from ConversionOptions and a source's size, name and format,
 * without reading or writing files; each function stands alone and keeps no state.
 */
#include "viewer/convert/conversion_plan.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

#include "platform/imaging/imaging_formats.h"

namespace kv::viewer {

void PresetBox(int position, int* width, int* height) {
    static const int kBoxes[3][2] = {{1200, 1024}, {1024, 768}, {800, 600}};
    // Out-of-range positions clamp to an end: 5 gives 800 x 600.
    const int index = std::clamp(position, 0, 2);
    *width = kBoxes[index][0];
    *height = kBoxes[index][1];
}

double FitFactor(int boxWidth, int boxHeight, int width, int height) {
    if (width <= 0 || height <= 0) return 1.0;
    // 1600 x 900 into 800 x 600: min(0.5, 0.667) = 0.5.
    return std::min(double(boxWidth) / width, double(boxHeight) / height);
}

QSize DownscaledSize(int width, int height, int boxWidth, int boxHeight) {
    // Width is compared with the box's height: 500 x 1000 into 800 x 600 uses the box turned to
    // 600 x 800, factor 0.8, giving 400 x 800.
    const double factor = width > boxHeight ? FitFactor(boxWidth, boxHeight, width, height)
                                            : FitFactor(boxHeight, boxWidth, width, height);
    // lrint rounds in the default mode: to nearest, halves to even.
    return QSize(int(std::lrint(width * factor)), int(std::lrint(height * factor)));
}

bool ReadBoxSide(const QString& text, int* value, QString* error) {
    bool ok = false;
    // Spaces around the number are allowed; fractional or out-of-range text fails.
    const int number = text.trimmed().toInt(&ok);
    if (!ok) {
        if (error) *error = QStringLiteral("'%1' is not a valid integer value").arg(text);
        return false;
    }
    *value = number;
    return true;
}

QString OutputPath(const QString& source, const ConversionOptions& options) {
    const QFileInfo info(source);
    QString path = options.destinationFolder.isEmpty()
                       ? source
                       : QDir(options.destinationFolder).filePath(info.fileName());
    static const char* const kExtensions[] = {nullptr, ".jpg", ".gif", ".tif", ".bmp", ".png"};
    if (options.type > kKeepType && options.type <= kTypePng) {
        const QString name = QFileInfo(path).fileName();
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        // Only the last dot counts and a leading dot is not an extension: photo.tar.gz becomes
        // photo.tar.jpg, .hidden becomes .hidden.jpg.
        const QString stem = dot > 0 ? path.left(path.size() - (name.size() - dot)) : path;
        path = stem + QLatin1String(kExtensions[options.type]);
    }
    return path;
}

int OutputFormat(int type, int sourceFormat) {
    switch (type) {
    case kTypeJpg: return kFormatJpeg;
    case kTypeGif: return kFormatGif;
    case kTypeTif: return kFormatTif;
    case kTypeBmp: return kFormatBmp;
    case kTypePng: return kFormatPng;
    // kKeepType and unknown types keep the source's format.
    default: return sourceFormat;
    }
}

}  // namespace kv::viewer
