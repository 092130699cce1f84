#pragma once
// Real photographs for the benchmarks, from Debian's wallpaper packages (`make bench` installs
// them): JPEGs of 2560 pixels wide and more, some progressive. Synthetic pictures decode far
// faster than photographs and flatter every figure.
#include <QString>
#include <QStringList>

#include <optional>

namespace kv::bench {

struct PhotoSet {
    QStringList paths;
    QString description;  // how many distinct photographs, their sizes, how many progressive
};

// `count` photographs in a folder of their own under the temporary folder, named photo0000.jpg
// and on; the distinct ones repeat (as links or copies under new names) when `count` exceeds them.
// Prints why and returns nothing when no wallpaper package is installed.
std::optional<PhotoSet> RealPhotos(int count);

// The most detailed photograph resized to width x height and stored once as `suffix` ("jpg", "png",
// "tif") with ImageMagick: the 24-megapixel picture a camera gives.
std::optional<QString> LargePhoto(const QString& suffix, int width = 6000, int height = 4000);

}  // namespace kv::bench
