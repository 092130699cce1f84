#pragma once
// The flyer dialog's rules that need no window: the file name, the size and quality choices,
// which files a flyer takes, shortened path labels and the default location.
#include <QString>

#include <utility>

namespace kv::flyer {

// Drops, from the last character to the first, every character other than a blank, "-", ".",
// "0"-"9" and the codes "A" to "z" (which take in "[", "\", "]", "^", "_" and "`").
void CleanFileName(QString& name);
// The name with ".exe" appended unless its lower-cased extension already is ".exe".
QString WithExeExtension(const QString& name);

// "1024*768", "800*600", "640*480", "None" by index: the writer's (first, second) pair.
std::pair<int, int> SizeBoundsOf(int choice);
// "Maximum", "Medium", "Minimum", "None" by index: the JPEG quality (0 keeps the picture).
int QualityOf(int choice);

// True unless the lower-cased extension is one of the twelve a flyer takes.
bool IsUnsupportedImage(const QString& name);

// The path, or "..." and its last (pixelWidth div averageCharWidth) characters when longer.
QString ShortenedPath(const QString& path, int pixelWidth, int averageCharWidth);

// HKLM "SOFTWARE\Kestrova\Common" value "Flyers", read without creating the key. False when
// the key is missing; a missing value gives an empty folder.
bool ReadFlyersLocation(QString* folder);

}  // namespace kv::flyer
