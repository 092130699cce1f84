#pragma once
// The name and type a picture is saved under: the type follows the name's extension when that is
// one of the offered types, otherwise the name gets the chosen type's extension, so a file never
// holds one format under another's name.
#include <QString>

namespace kv::rerozed {

struct SaveTarget {
    QString path;
    int format = 0;
};

// The offered type (3 TIF, 75 PNG, 73 JPEG, 69 BMP) that a file name's extension names, in any
// case; 0 for a name without one of their extensions.
int SaveFormatOfName(const QString& fileName);
// The extension, without the dot, that a saved file of `format` gets.
QString SaveSuffixOf(int format);
// `path` as the save dialog answered it, with the type chosen there.
SaveTarget ResolveSaveTarget(const QString& path, int chosenFormat);

}  // namespace kv::rerozed
