#pragma once
// The file-drop block that names one file on the clipboard beside the picture: a 20-byte header
// (offset of the list 20, drop point 0,0, not in the non-client area, 8-bit names) and the path
// followed by two NUL bytes.
#include <QByteArray>
#include <QString>

namespace kv::rerozed {

inline constexpr char kDropFilesFormat[] = "application/x-dropfiles";

// Sized for the path, however long (20 + its UTF-8 length + 2 bytes).
QByteArray DropFilesBlock(const QString& path);

}  // namespace kv::rerozed
