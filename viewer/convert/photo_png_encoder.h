#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <stop_token>

namespace kv::viewer {

// A decoded photo's PNG file, written straight from its Format_RGB32 rows: 8-bit RGB, or 8-bit
// grey (the red channel) when `grey`. zlib level 6 with no row filter: deflate then does the work a
// photo-sized PNG writer usually does, at a fraction of the adaptive filters' time. Empty, with
// `error` set, when libpng fails or `stop` is requested.
QByteArray EncodePhotoPng(const QImage& picture, bool grey, QString* error, std::stop_token stop = {});

}  // namespace kv::viewer
