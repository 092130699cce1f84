#pragma once
// What one run of the conversion wizard does to every picture: the choices of its four groups.
#include <QString>

namespace kv::viewer {

// The output types in the order of their radio buttons and icons (the icons' tags).
enum ConversionType : int { kKeepType = 0, kTypeJpg = 1, kTypeGif = 2, kTypeTif = 3, kTypeBmp = 4, kTypePng = 5 };

struct ConversionOptions {
    bool downscale = false;
    // The box of the track bar position; for the custom position the boxes' text, read per file.
    QString boxWidth = QStringLiteral("800");
    QString boxHeight = QStringLiteral("600");
    int rotation = 0;              // 0, 90, 180 or 270 degrees, clockwise
    int type = kKeepType;
    QString destinationFolder;     // empty: beside the source
    bool promptOverwrite = true;

    bool changesNothing() const {
        return !downscale && rotation == 0 && type == kKeepType && destinationFolder.isEmpty();
    }
};

// The box of a track bar position 0 to 2 (1200 x 1024, 1024 x 768, 800 x 600).
void PresetBox(int position, int* width, int* height);

}  // namespace kv::viewer
