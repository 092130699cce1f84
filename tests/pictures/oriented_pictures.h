#pragma once
// Photos whose EXIF Orientation tag says how to turn them, and what a turned or mirrored picture
// looks like. The stored picture is 64 x 32 pixels, white with its top-left quadrant red, so
// its side ratio and the corner of its red mark tell all eight orientations apart.
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <string>

namespace kv::test {

// The JPEG stream of the stored picture with an EXIF segment whose Orientation tag is
// `orientation` (1 to 8); 0 writes no EXIF segment at all.
QByteArray OrientedJpeg(int orientation);
// The stored picture itself.
QImage StoredMarkPicture();

// How a picture looks: "landscape, mark at top left", "portrait, mark at bottom right", or what
// stands in the way ("square", "no mark", "mark in 2 corners").
std::string Look(const QImage& picture);
// The corner of the mark alone, for pictures whose side ratio was given up (a square bitmap).
std::string MarkCorner(const QImage& picture);
// How the stored picture is meant to be seen under each tag, and its size then; turned
// clockwise by quarter turns after that, as a user turns what they see.
std::string ExpectedLook(int orientation, int clockwiseQuarterTurns = 0);
std::string ExpectedCorner(int orientation, int clockwiseQuarterTurns = 0);
QSize ShownSize(int orientation);

// What another program sees in a written file. StoredLook reads the pixels as stored, with Qt's
// own decoders and no turning; StoredOrientation asks ImageMagick's identify for the file's
// orientation tag (1 to 8, 0 when the file has none, -1 when identify fails).
std::string StoredLook(const QString& path);
int StoredOrientation(const QString& path);

}  // namespace kv::test
