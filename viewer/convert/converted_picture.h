#pragma once
// One picture of a conversion run: read, resized and turned on a worker thread, then written
// to its destination once the run has decided it may be.
#include <QSize>
#include <QString>

#include <memory>
#include <stop_token>

#include "viewer/convert/conversion_options.h"

namespace kv {
class TImagingImage;
}

namespace kv::viewer {

struct ConvertedPicture {
    QString source;
    QString error;            // what failed; empty when the picture is ready to write
    int sourceFormat = 0;     // the imaging format the source was read as
    int pageCount = 1;
    QSize sourceSize;         // of the picture in the file, which the box is fitted to
    std::shared_ptr<TImagingImage> image;
};

// Loads, downscales and rotates `source` by the options. Every step's failure ends with an
// error naming the file, and nothing of a failed picture is ever written.
ConvertedPicture PrepareConvertedPicture(const QString& source, const ConversionOptions& options,
                                         std::stop_token stop = {});

// Writes a prepared picture to `destination` in the options' type, whole or not at all.
bool WriteConvertedPicture(const ConvertedPicture& picture, const ConversionOptions& options,
                           const QString& destination, QString* error);

}  // namespace kv::viewer
