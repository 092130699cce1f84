#pragma once
// One picture of a conversion run: read, resized, turned and encoded on a worker thread, then
// written to its destination once the run has decided it may be.
#include <QByteArray>
#include <QSize>
#include <QString>

#include <stop_token>

#include "viewer/convert/conversion_options.h"

namespace kv::viewer {

struct ConvertedPicture {
    QString source;
    QString error;            // what failed; empty when the picture is ready to write
    int sourceFormat = 0;     // the imaging format the source was read as
    int pageCount = 1;
    QSize sourceSize;         // of the picture in the file, which the box is fitted to
    int outputFormat = 0;     // the imaging format `encoded` is in
    QByteArray encoded;       // the result's file content
    QString encodeError;      // why there is no content; reported only if the picture is to be written
};

// Loads, downscales, rotates and encodes `source` by the options. Every step's failure ends with
// an error naming the file, and nothing of a failed picture is ever written.
ConvertedPicture PrepareConvertedPicture(const QString& source, const ConversionOptions& options,
                                         std::stop_token stop = {});

// Writes a prepared picture to `destination`, whole or not at all.
bool WriteConvertedPicture(const ConvertedPicture& picture, const QString& destination, QString* error);

}  // namespace kv::viewer
