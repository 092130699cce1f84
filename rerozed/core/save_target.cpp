#include "rerozed/core/save_target.h"

#include <QFileInfo>

#include "platform/imaging/imaging_formats.h"

namespace kv::rerozed {
namespace {

struct TypeName {
    const char* suffix;
    int format;
};

// The first name of each type is the one a name gets.
constexpr TypeName kTypeNames[] = {
    {"tif", kFormatTif}, {"tiff", kFormatTif}, {"png", kFormatPng}, {"jpg", kFormatJpeg73},
    {"jpeg", kFormatJpeg73}, {"bmp", kFormatBmp69},
};

}  // namespace

int SaveFormatOfName(const QString& fileName) {
    const QString suffix = QFileInfo(fileName).suffix();
    for (const TypeName& name : kTypeNames)
        if (suffix.compare(QLatin1String(name.suffix), Qt::CaseInsensitive) == 0) return name.format;
    return 0;
}

QString SaveSuffixOf(int format) {
    for (const TypeName& name : kTypeNames)
        if (name.format == format) return QString::fromLatin1(name.suffix);
    return QString();
}

SaveTarget ResolveSaveTarget(const QString& path, int chosenFormat) {
    if (const int named = SaveFormatOfName(QFileInfo(path).fileName())) return {path, named};
    const QString suffix = SaveSuffixOf(chosenFormat);
    if (suffix.isEmpty()) return {path, chosenFormat};
    // "photo." ends in its dot already.
    return {path + (path.endsWith(QLatin1Char('.')) ? QString() : QStringLiteral(".")) + suffix, chosenFormat};
}

}  // namespace kv::rerozed
