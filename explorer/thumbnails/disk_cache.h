#pragma once
// The thumbnail disk cache: one JPEG file per picture under "Thumbnails/" in the program folder,
// in a subfolder named by the hash of the picture's folder, itself named by the hash of the
// picture's file name. An entry is valid while its last-write time equals the picture's.
#include <QDateTime>
#include <QString>
#include <QVariant>

#include "platform/com/hresult.h"

namespace kv::explorer {

class TDiskCache {
public:
    // The message of the last failure caught by Load.
    QString LastError;
    // The cache root, always ending in "/".
    QString CacheFolder;

    // CacheFolder := Base + "/Thumbnails/"; the folder is created (one level) when missing.
    void SetCacheFolder(const QString& Base);

    // The 32-bit hash of a name in decimal. An existing folder is hashed by its full path, so a
    // relative and an absolute name of the same folder hash alike. Case is kept.
    static HRESULT HashName(const QString& Name, QString& Hash);

    // The entry of a picture: CacheFolder + hash of its folder + "/" + hash of its file name.
    QString EntryPath(const QString& FileName) const;

    // S_OK with Data null when there is no valid entry (an entry of another date is deleted);
    // S_OK with Data a byte array (QByteArray) of the JPEG stream on a hit; E_FAIL when the
    // entry cannot be read, with the reason in LastError.
    HRESULT Load(const QString& FileName, QVariant& Data, const QDateTime& Stamp);
    // Writes the entry through a temporary file and a rename, dated Stamp before it appears, so
    // no reader ever sees a half-written or undated entry.
    HRESULT Store(const QString& FileName, const QVariant& Data, const QDateTime& Stamp);
    // Removes the entry of a picture (one that turned out not to decode).
    void Remove(const QString& FileName);
};

}  // namespace kv::explorer
