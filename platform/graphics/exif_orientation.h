#pragma once
// The EXIF Orientation tag: how the stored pixels of a photo are to be turned to be seen as
// the camera meant. Cameras and phones store a portrait photo as landscape pixels plus this tag.
#include <QByteArray>
#include <QImage>

namespace kv {

// Tag values 1 to 8 as EXIF numbers them; 1 shows the pixels as stored.
constexpr int kOrientationAsStored = 1;

// The Orientation tag of an EXIF APP1 payload (starting with "Exif\0\0"); 1 when the payload
// cannot be read, has no such tag, or holds a value outside 1..8.
int ExifOrientation(const QByteArray& payload);

// True for the tags 5 to 8, under which the picture is shown with width and height swapped.
bool OrientationSwapsSides(int orientation);

// The stored picture turned and mirrored as the tag says it is to be shown.
QImage OrientedPicture(const QImage& stored, int orientation);

}  // namespace kv
