#include "platform/graphics/exif_orientation.h"

#include <QTransform>

#include <libexif/exif-data.h>

#include <memory>

namespace kv {

int ExifOrientation(const QByteArray& payload) {
    if (payload.isEmpty()) return kOrientationAsStored;
    const std::unique_ptr<ExifData, decltype(&exif_data_unref)> data(exif_data_new(), exif_data_unref);
    if (!data) return kOrientationAsStored;
    // Read what the file holds: libexif would otherwise fill in the tags the EXIF standard requires.
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_load_data(data.get(), reinterpret_cast<const unsigned char*>(payload.constData()),
                        static_cast<unsigned int>(payload.size()));
    const ExifEntry* entry = exif_content_get_entry(data->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
    if (!entry || entry->format != EXIF_FORMAT_SHORT || entry->components < 1 || !entry->data ||
        entry->size < 2)
        return kOrientationAsStored;
    const int value = exif_get_short(entry->data, exif_data_get_byte_order(data.get()));
    return value >= 1 && value <= 8 ? value : kOrientationAsStored;
}

bool OrientationSwapsSides(int orientation) { return orientation >= 5 && orientation <= 8; }

QImage OrientedPicture(const QImage& stored, int orientation) {
    // Quarter turns of QImage take its fast rotation path; mirrors are row and pixel copies.
    const auto turned = [&stored](qreal degrees) { return stored.transformed(QTransform().rotate(degrees)); };
    switch (orientation) {
    case 2: return stored.mirrored(true, false);
    case 3: return stored.mirrored(true, true);
    case 4: return stored.mirrored(false, true);
    case 5: return turned(90).mirrored(true, false);
    case 6: return turned(90);
    case 7: return turned(90).mirrored(false, true);
    case 8: return turned(270);
    default: return stored;
    }
}

}  // namespace kv
