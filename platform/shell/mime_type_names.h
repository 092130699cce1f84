#pragma once
// Type names ("JPEG image", "Folder") from the freedesktop MIME database, by the name alone:
// listing a folder never reads file contents to name a type.
#include <QMimeType>
#include <QString>

namespace kv::shell {

QMimeType MimeTypeOfName(const QString& fileName);
// The MIME database's name for the type of a file of that name, capitalised and at most 80
// characters; "" when the database knows no type for it.
QString MimeTypeComment(const QString& fileName);
// The type name of a file or folder of that name; at most 80 characters.
QString TypeNameOf(const QString& fileName, bool isFolder);

}  // namespace kv::shell
