#pragma once
// The thumbnail disk cache: one JPEG file per picture under "Thumbnails/" in the user's cache
// folder, in a subfolder named by the hash of the picture's folder, itself named by the hash of
// the picture's file name. Folders are 0700 and entries 0600: they show the user's pictures. An entry is valid while its last-write time equals the picture's and the
// picture's full name, kept in a comment segment right after the JPEG start marker, is its own:
// two pictures whose hashes collide never show each other's thumbnail. Such pictures each keep
// their entry, in the first of a few derived slots ("<hash>-1", "<hash>-2", ...) that is free.
#include <QDateTime>
#include <QString>
#include <QVariant>

#include "platform/com/hresult.h"

namespace kv::explorer {

class TDiskCache {
public:
    // An entry holds a picture of at most 150 x 150 pixels; anything larger is not one of ours.
    static constexpr qint64 kMaxEntryBytes = 4 * 1024 * 1024;

    // The message of the last failure caught by Load.
    QString LastError;
    // The cache root, always ending in "/".
    QString CacheFolder;

    // CacheFolder := Base + "/Thumbnails/"; the folder is created when missing, and made private.
    void SetCacheFolder(const QString& Base);
    // Base + "/Thumbnails/", what SetCacheFolder sets, without touching the disk.
    static QString CacheFolderOf(const QString& Base);

    // The 32-bit hash of a name in decimal. An existing folder is hashed by its full path, so a
    // relative and an absolute name of the same folder hash alike. Case is kept.
    static HRESULT HashName(const QString& Name, QString& Hash);

    // Slots per hash: the entry's own place and the derived ones after it.
    static constexpr int kSlots = 4;

    // The entry of a picture: CacheFolder + hash of its folder + "/" + hash of its file name.
    QString EntryPath(const QString& FileName) const;
    // Slot 0 is EntryPath; slot n > 0 is EntryPath + "-n", where a picture whose name hashes like
    // another's keeps its entry.
    QString SlotPath(const QString& FileName, int Slot) const;

    // S_OK with Data null when there is no valid entry (an entry of another date or of another
    // picture is deleted); S_OK with Data a byte array (QByteArray) of the JPEG stream as stored
    // on a hit; E_FAIL when the entry cannot be read, with the reason in LastError. Only a
    // regular file is read, never more than kMaxEntryBytes.
    HRESULT Load(const QString& FileName, QVariant& Data, const QDateTime& Stamp);
    // Load for a picture whose last-write time (ms since the epoch, as its file system gives it)
    // is at hand: the same answers, with the entry opened once and the two dates compared
    // without converting them to local time, which takes a process-wide lock.
    HRESULT LoadCurrent(const QString& FileName, QVariant& Data, qint64 PictureMSecs);
    // Writes the JPEG stream with the picture's name through the safe writer, dated Stamp (to the
    // millisecond, any date the file system holds) before it replaces the entry, so no reader
    // ever sees a half-written or undated entry. E_FAIL when
    // Data is not a byte array starting with the JPEG start marker.
    HRESULT Store(const QString& FileName, const QVariant& Data, const QDateTime& Stamp);
    // Removes the entry of a picture (one that turned out not to decode).
    void Remove(const QString& FileName);

private:
    enum class SlotOwner { Empty, ThisPicture, AnotherPicture, Nobody };
    SlotOwner OwnerOfSlot(const QString& FileName, int Slot) const;
    int SlotForStore(const QString& FileName) const;
};

}  // namespace kv::explorer
