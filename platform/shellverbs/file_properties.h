#pragma once
// What the properties dialog shows of one or more items.
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace kv::shellverbs {

struct FileProperties {
    QString name;         // the item's name, or "N items"
    QString type;         // the MIME type's description ("Folder", "JPEG image", ...)
    QString location;     // the folder holding the item(s)
    qint64 size = 0;      // bytes, a folder's contents included
    int fileCount = 0;    // files counted into size
    int folderCount = 0;  // folders below the items
    QDateTime created, modified, accessed;  // invalid when unknown or several items
    QString permissions;  // "rwxr-xr-x" with owner and group, single items only
    QString error;        // the item that could not be read, named
};

FileProperties GatherFileProperties(const QStringList& paths);
// "1.5 MB (1,572,864 bytes)".
QString SizeText(qint64 bytes);

}  // namespace kv::shellverbs
